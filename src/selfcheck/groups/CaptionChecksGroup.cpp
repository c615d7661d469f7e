/*
 * Takes captions through their whole life on a small project: added, moved with their clips,
 * retyped, drawn, removed and added again. measureCaptions runs the steps in order on one Fixture,
 * and each step starts from the state the one before left, so reordering them changes what the
 * flags mean. Blocks are worked out anew from the project and transcript by blocksOf after each
 * change. One frame is rendered and its pixels counted to see that the text lands where it should.
 * captionsPasses demands every flag, and captionsLines prints them with the texts behind them.
 */
#include "selfcheck/groups/CaptionChecksGroup.h"

#include <cmath>

#include "analysis/CaptionBlocks.h"
#include "analysis/CaptionCommands.h"
#include "model/Normalize.h"
#include "render/CaptionRenderer.h"
#include "render/TimelineCompositor.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/SelfTestLists.h"
#include "selfcheck/kit/CheckFunctions.h"
#include "selfcheck/kit/CheckPredicates.h"
#include "selfcheck/kit/Probes.h"

namespace lumivane {

namespace {

constexpr double captionLineRow = 561.6;  // 0.78 of 720: where the default style centres the line

bool near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

struct Fixture {
    Project project;
    Uuid picture, sound;
    Transcript transcript;
};

// Both clips start at 5 s, last 3 s and play the source from 1 s, so source time t falls at 5 + (t
// - 1) and only source 1 to 4 is heard. The shared link id is what ties the picture to its sound.
Fixture captionFixture(const MediaAsset& video, const std::vector<Transcript::Word>& words) {
    Fixture f;
    f.project.width = 1280;
    f.project.height = 720;
    f.project.fps = 30;
    f.project.assets = SharedList<MediaAsset>{video};
    Clip picture = selfTestClip(ClipKind::video, f.project.videoTracks.front().id, video.id, 5, 3, 1);
    Clip sound = selfTestClip(ClipKind::audio, f.project.audioTracks.front().id, video.id, 5, 3, 1);
    picture.linkID = sound.linkID = Uuid::random();
    f.picture = picture.id;
    f.sound = sound.id;
    f.project.clips.assign({picture, sound});
    f.transcript.language = "en";
    f.transcript.words = words;
    return f;
}

std::vector<CaptionBlock> blocksOf(const Fixture& f) { return captionBlocksFromTranscripts(f.project, f.transcript); }

// What the words inside the clips' source stretch should give; "hello" ends before it and "again"
// begins after it, so neither may appear.
const std::vector<std::string> plainPhrases{"so here's the thing.", "we made it"};

bool startsAt(const std::vector<CaptionBlock>& blocks, double first, double second) {
    // The size test comes first, so the two indexed reads are never out of range.
    return blocks.size() == 2 && near(blocks[0].start, first, 0.001) && near(blocks[1].start, second, 0.001);
}

// Every clip moved by `shift` and played at `speed` over the same source.
void retimeClips(Project& project, double shift, double speed, double duration) {
    std::vector<Clip> clips = project.clips.values();
    for (Clip& clip : clips) {
        clip.start += shift;
        clip.speed = speed;
        clip.duration = duration;
    }
    project.clips.assign(std::move(clips));
}

bool lastBlockReads(const Fixture& f, const std::string& text) {
    const std::vector<CaptionBlock> blocks = blocksOf(f);
    return !blocks.empty() && blocks.back().text() == text;
}

// More words than the phrase had: spread over its own span, and its first words typed back restore it.
bool typingMoreSpreads(Fixture& f, const CaptionBlock& kept) {
    editCaption(f.project, kept, "and then we finally made it work");
    std::vector<CaptionBlock> after;
    // The longer text may be split over several blocks, so everything from the old start on is
    // gathered and joined. The small slack keeps rounding from dropping the first of them, and the
    // phrase before is left out.
    for (const CaptionBlock& block : blocksOf(f))
        if (block.start >= kept.start - 1e-9) after.push_back(block);
    std::string joined;
    for (const std::string& text : captionBlockTexts(after)) joined += (joined.empty() ? "" : " ") + text;
    // The seven words must fill exactly the stretch the three had: the first block starts and the
    // last one ends where the kept phrase did.
    const bool spread = !after.empty() && joined == "and then we finally made it work" &&
                        near(after.front().start, kept.start, 1e-6) && near(after.back().end, kept.end, 1e-6) &&
                        captionWords(after).size() == 7;
    editCaption(f.project, kept, "we made it");
    return spread && lastBlockReads(f, "we made it");
}

void measureDrawing(const Fixture& f, CaptionsChecks& c) {
    // Without a caption track nothing is counted, so the pixel line is not printed either.
    if (!f.project.captions) return;
    c.drawnBlocks = blocksOf(f);
    c.frame = drawCaptionFrame(f.project, c.drawnBlocks, 7.05);
    c.counts = countCaptionPixels(c.frame);
    c.drawn = c.counts && captionsDrawn(*c.counts);
}

}  // namespace

// On the fixture's timeline "so" (1.1) lands at 5.1 and "we" (2.8) at 6.8. The 0.8 s silence
// between "thing." and "we" is the longest inside the clips, and the expected phrases part there.
std::vector<Transcript::Word> captionCheckWords() {
    return transcriptWordsFromTuples({{"hello", 0.2, 0.5},
                                      {"so", 1.1, 1.3},
                                      {"here's", 1.35, 1.6},
                                      {"the", 1.62, 1.7},
                                      {"thing.", 1.72, 2.0},
                                      {"we", 2.8, 2.95},
                                      {"made", 3.0, 3.3},
                                      {"it", 3.35, 3.5},
                                      {"again", 4.5, 4.8}});
}

std::optional<CaptionDrawCounts> countCaptionPixels(const av::VideoFrame& frame) {
    if (!frame.pixels || frame.width <= 0 || frame.height <= 0) return std::nullopt;
    CaptionDrawCounts counts;
    // Every third row and column is sampled, about one pixel in nine, so the counts and the limits
    // in captionsDrawn are in samples, not pixels.
    for (int row = 0; row < frame.height; row += 3) {
        const double d = std::fabs(row - captionLineRow);
        const std::size_t line = static_cast<std::size_t>(row) * static_cast<std::size_t>(frame.bytesPerLine);
        for (int column = 0; column < frame.width; column += 3) {
            const std::size_t at = line + static_cast<std::size_t>(column) * 4;
            // A buffer shorter than its stated size is not read past its end; the samples it lacks
            // are left uncounted.
            if (at + 4 > frame.pixels->size()) continue;
            const std::uint8_t* bgra = frame.pixels->data() + at;
            const double red = bgra[2] / 255.0, green = bgra[1] / 255.0, blue = bgra[0] / 255.0;
            const bool white = red > 0.9 && green > 0.9 && blue > 0.9;
            // The band takes in sampled rows 504 to 621, which suits a frame 720 high. White needs
            // blue above 0.9 and yellow blue below 0.45, so no sample counts as both. Yellow
            // outside the band is not counted.
            if (white) ++(d < 60 ? counts.white : counts.elsewhere);
            if (d < 60 && red > 0.9 && green > 0.7 && blue < 0.45) ++counts.yellow;
        }
    }
    return counts;
}

bool captionsDrawn(const CaptionDrawCounts& counts) {
    // A single white sample outside the band fails the check, so text that is drawn well but in
    // the wrong place does not pass.
    return counts.white > 40 && counts.yellow > 10 && counts.elsewhere == 0;
}

av::VideoFrame drawCaptionFrame(const Project& project, const std::vector<CaptionBlock>& blocks, double seconds) {
    const CaptionStyle style = project.captions ? project.captions->style : CaptionStyle{};
    // Only caption layers are handed over, so white in the frame can be put down to the text. The
    // range of 0 to 10 s takes in the clips' 5 to 8 s.
    const TimelineInstruction instruction(
        av::MediaTimeRange{av::MediaTime::fromSeconds(0), av::MediaTime::fromSeconds(10)}, {}, {},
        CaptionRenderer::layers(blocks, style), false, static_cast<double>(project.width),
        static_cast<double>(project.height), 0, 0);
    return TimelineCompositor::renderFrame(instruction, seconds, static_cast<int>(project.width),
                                           static_cast<int>(project.height));
}

CaptionsChecks measureCaptions(const MediaAsset& mainVideo, const std::vector<Transcript::Word>& words) {
    CaptionsChecks c;
    Fixture f = captionFixture(mainVideo, words);

    // Only the picture is chosen, and the answer must be the linked sound clip alone.
    const UuidSet targets = captionTargets(Project(f.project), {f.picture});
    c.sound = targets == UuidSet{f.sound};
    addCaptions(f.project, targets);

    const std::vector<CaptionBlock> placed = blocksOf(f);
    c.phraseTexts = captionBlockTexts(placed);
    c.phrases = c.phraseTexts == plainPhrases;
    // 8 s is the clips' end (5 + 3), which no block may pass.
    c.placed = startsAt(placed, 5.1, 6.8) && captionsEndByEight(placed);

    // At double speed from 7 s, "so" lies (1.1 - 1) / 2 after the start, at 7.05, and "we" 1.8 / 2
    // after it, at 7.9. The duration halves so that the same source is still covered.
    retimeClips(f.project, 2, 2, 1.5);
    const std::vector<CaptionBlock> moved = blocksOf(f);
    c.startTexts = captionBlockStartTexts(moved);
    c.follows = startsAt(moved, 7.05, 7.9);
    // Puts the clips back at 5 s and normal speed, since the drawing time and the later checks
    // count on the first placing.
    retimeClips(f.project, -2, 1, 3);

    const std::vector<CaptionBlock> keptB = blocksOf(f);
    if (keptB.size() >= 2) {
        editCaption(f.project, keptB[1], "we made it!");
        // Both edits use blocks taken before either was made. Clearing the text must make the
        // first phrase vanish, not leave an empty block.
        editCaption(f.project, keptB[0], "");
        c.fixed = captionBlockTexts(blocksOf(f)) == std::vector<std::string>{"we made it!"};
    }

    // Drawn while the retyped phrase is still there: it starts at 6.8, and the frame is taken at
    // 7.05, within "made" (3.0 to 3.3 in the source, 7.0 to 7.3 here). Removing the captions first
    // would leave nothing to draw.
    measureDrawing(f, c);

    removeCaptions(f.project, {f.sound});
    c.removed = !f.project.captions && !hasCaptionedClip(f.project.clips.values()) && !f.project.captionFixes;

    // Worked on a copy, as emptying the clips would ruin the fixture for the checks below. With no
    // clip left to caption, normalize must drop the track.
    Project bare = f.project;
    addCaptions(bare, {f.sound});
    bare.clips.assign({});
    normalize(bare);
    c.trackGoes = !bare.captions;

    addCaptions(f.project, {f.sound});
    // The first wording must return: a fix that outlived the removal would show "we made it!"
    // here.
    c.afresh = captionBlockTexts(blocksOf(f)) == plainPhrases;

    const std::vector<CaptionBlock> keptC = blocksOf(f);
    if (keptC.size() >= 2) {
        // Two words in place of three, and the next check then types over the same kept block, so
        // it also covers retyping an edited phrase.
        editCaption(f.project, keptC[1], "we did");
        c.typingFewer = lastBlockReads(f, "we did");
        c.typingMore = typingMoreSpreads(f, keptC[1]);
    }
    return c;
}

bool captionsPasses(const CaptionsChecks& c) {
    return c.sound && c.phrases && c.placed && c.follows && c.drawn && c.removed && c.trackGoes && c.fixed &&
           c.afresh && c.typingFewer && c.typingMore;
}

std::vector<std::string> captionsLines(const CaptionsChecks& c) {
    using ReportText::of;
    std::vector<std::string> lines;
    // Counts are missing when no frame could be measured, and then only the verdict line is given.
    if (c.counts)
        lines.push_back("CAPTIONS draw white=" + of(c.counts->white) + " yellow=" + of(c.counts->yellow) +
                        " elsewhere=" + of(c.counts->elsewhere));
    lines.push_back("CAPTIONS " + ReportText::verdict(captionsPasses(c)) + " sound=" + of(c.sound) +
                    " phrases=" + of(c.phrases) + " " + ReportText::quoted(c.phraseTexts, true) +
                    " placed=" + of(c.placed) + " follows=" + of(c.follows) + " " +
                    ReportText::quoted(c.startTexts, true) + " fixed=" + of(c.fixed) + " drawn=" + of(c.drawn) +
                    " removed=" + of(c.removed) + " trackGoes=" + of(c.trackGoes) + " afresh=" + of(c.afresh) +
                    " typing=" + of(c.typingFewer) + "/" + of(c.typingMore));
    return lines;
}

void runCaptionsGroup(SelfTestRun& run) {
    const std::optional<MediaAsset> video = firstVideoWithSound(run.project.assets);
    // With no video that has sound, nothing is measured, but the default checks still go through
    // the same lines and verdict, so the group leaves a result either way.
    const CaptionsChecks checks = video ? measureCaptions(*video) : CaptionsChecks{};
    for (const std::string& line : captionsLines(checks)) run.log(line);
    run.record(captionsPasses(checks));
}

}  // namespace lumivane
