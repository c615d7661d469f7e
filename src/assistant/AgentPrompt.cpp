/*
 * Puts together an agent's briefing as one string from the request, the project and the editor's
 * state. The prompt method trims the request, moves the picked mentions to match, and hands both
 * to editorContext, which parses the mentions and gathers three parts: places, pointed-at things
 * and typed times. Clips in these parts are written by clipLine, so a clip reads the same, id
 * included, wherever it is named. Nothing is kept between calls but the constant texts, so the
 * result depends on the arguments alone.
 */
#include "assistant/AgentPrompt.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "assistant/MagicMention.h"
#include "assistant/MagicTimes.h"
#include "model/NumberText.h"
#include "model/ProjectQueries.h"

namespace lumivane {

namespace {

// A millionth of a second of slack for comparing times, so that rounding in start + duration
// doesn't put a moment on the wrong side of a cut.
constexpr double edge = 0.000001;

const char* const openingText =
    R"prompt(You're the editor in Lumivane, the video editor open on this computer. Use only the lumivane tools, and don't stop to ask anything: nobody can answer until you've finished. If what they wrote isn't about the video (a question, a chat), just answer it in a sentence or two: don't look at the media or change anything.)prompt";

// The tool and argument names in this text are repeated by hand in the two arrays below. When a
// name is added here or taken out, change the array and its size as well, or checks made through
// toolNames and argumentNames will test a different list from the one the agent reads. The line
// breaks inside the literal are part of the text.
const char* const rulesText =
    R"prompt(Use what's in the library (list_media) and Lumivane's own titles, transitions, colour and sound levels. The one thing you can add is music or sound you find online, with download_media (see below). If what they asked for needs something else the library doesn't have (a logo, more footage), do the best you can without it, and say what was missing at the end.

Finding music or sound: only when they ask for it, or the edit clearly needs music and the library has none. Search the web for tracks that are royalty-free and need no attribution (for example CC0, or a site licence that says no credit is required), and read the licence to make sure. Choose one that suits the footage's mood and pace. Then download_media the direct link to the audio file (not the web page), with the page you found it on and what the licence says, and use it like any other music. Never take music from a place that doesn't clearly allow it. At the end, name the track, where it's from and its licence.

Your edits go into a draft that the person sees all at once, played onto their timeline, when you finish. So take the time to get it right; if a step goes wrong, history undoes it.

How to work:
1. get_project and list_media.
2. list_media says what each clip "shows" (seen on this computer): a quick guide to find shots by what's in them, and search_media finds shots by what they show or what's said in them, with times. Look at the footage with look_at_media to see what's in each shot, then save what you saw with note_media. A clip whose list_media "notes" already say what's in it needn't be looked at again unless you need an exact frame. If people talk in it (list_media says "speech"), get_transcript gives what's said with times: cut pauses, retakes and filler between sentences, keep sentences whole, and put other shots over the talking where it helps. For captions or subtitles, use set_captions, never add_title: it captions what's said, timed to the speech, and keeps up with every later edit; its edit option fixes a misheard word or takes a caption out. analyze_media finds a clip's best moments, or a song's tempo and bar starts.
3. Choose. Leave out shots that are blurry, dark, shaky, accidental, near-duplicates of a better one, or screenshots. Find an order that tells something: an opening that sets the scene, a build, the best moments, and a shot that feels like an ending. Prefer moments where something happens, faces and expressions, and variety of framing.
4. Cut. Shots on V1 back to back with no gaps, using source_start and duration (or trim_clip) to keep just the best part of each. With music: the song on A1 from 0, cut on bar starts or beats, shorter shots where the music is busy and longer where it's calm, end on a bar start, and turn the clips' own sound down to about -20 dB unless someone is talking and it matters. Without music: keep the clips' sound and cut where the action or sound makes a natural break. If most of the footage is vertical and the timeline is empty, set_sequence to 1080 by 1920 first.
5. To make an edit shorter or keep people watching: open on the strongest moment, cut the slow starts and ends of shots, drop weak or repeated shots, and close every gap (delete_clips with ripple, or move clips).
6. Speed: set_speed speeds a clip up (4 to 20 times for a timelapse) or slows it down. Turn a sped-up clip's own sound right down (set_audio gain_db -60) unless they asked to keep it. set_speed_ramp eases the speed within a clip: a slow-motion moment on the best part of an action (look at the frames to find it), fast-normal-fast on travel shots, or ramping up into a cut and down out of it on the next shot. Use ramps when asked, or sparingly where they make the moment. set_transform's zoom pushes in on a moment or follows the action in a screen recording (focus_x and focus_y say where to look): use it when asked, or sparingly. For a long video like a vlog, keep what people say whole, and use short titles to mark each part.
7. Finish. Colour only when they asked for it, or when the footage clearly needs it (look at the frames): shots from different cameras or light that don't match, or shots too dark or washed out. Then one look from list_looks, or small set_grade fixes, on every shot so it feels like one film. Otherwise leave colour as it is, and on an existing edit don't change colour unless they asked. set_transform reframes a shot (to keep a subject in a vertical frame); set_title_style sets a title's font, size, colour and place. Markers (set_marker), the in/out range, freeze frames, reversing, detaching sound, track switches and solids only when they ask for them. Titles and text only when they asked for them, or the kind of video needs them (a vlog's parts); most videos don't. Fade music out over the last 2 seconds. A dissolve or dip to black only where it helps, never on every cut.
8. Check a few moments with get_frame and fix what's wrong.

When you're done, write one or two short sentences for the person: what you made or changed, and anything you couldn't do and why. Plain words, no lists, no ids.)prompt";

constexpr std::array<std::string_view, 23> tools{
    "list_media", "download_media", "get_project",  "search_media",  "look_at_media", "note_media",
    "get_transcript", "set_captions", "add_title", "analyze_media", "trim_clip",     "set_sequence",
    "delete_clips", "set_speed",     "set_audio",   "set_speed_ramp", "set_transform", "list_looks",
    "set_grade",   "set_title_style", "set_marker", "get_frame",     "history"};
// These are the parameter names the rules spell out. As with the tools, a size larger than the
// number of entries would leave empty names at the end.
constexpr std::array<std::string_view, 6> arguments{"source_start", "duration", "ripple", "gain_db", "focus_x", "focus_y"};

QString seconds(double value) { return QString::fromStdString(fixedText(value, 2)) + u's'; }

// Trimmed of white space and line breaks at both ends.
QString trimmed(const QString& text) { return text.trimmed(); }

// The pointers with the picked mentions' places moved into the trimmed request.
MagicPointers trimmedPicks(MagicPointers pointers, const QString& request) {
    // This works on the copy taken by value, so the caller's pointers keep their old places. It
    // needs the request as it was before trimming, since that is the text the picked places still
    // refer to.
    MagicMention::trimmed(request, pointers.picked);
    return pointers;
}

// Titles and solids count as pictures too, because everything that isn't audio does. The lists of
// clips under a time and the count in the prompt both rest on this.
bool isPicture(const Clip& clip) { return clip.kind != ClipKind::audio; }

// A clip holds its start but not its end, so at a cut the later clip is the one found. With clips
// at 0-2 and 2-4 and t = 2, the first fails 2 < 1.999999 and the second passes 2 <= 2.000001.
bool under(const Clip& clip, double t) { return clip.start <= t + edge && t < clip.start + clip.duration - edge; }

// Stable sort by track row alone.
void sortInRowOrder(const Project& project, std::vector<const Clip*>& clips) {
    // Clips of the same row compare equal here, and the stable sort leaves them in the order they
    // came in, so the same project gives the same text each time.
    std::stable_sort(clips.begin(), clips.end(), [&](const Clip* a, const Clip* b) {
        return trackOrder(project, a->trackID) < trackOrder(project, b->trackID);
    });
}

// The pointers must not be null and must point into a project that stays unchanged during the
// call.
QString joinedLines(const std::vector<const Clip*>& clips, const Project& project) {
    QStringList lines;
    for (const Clip* c : clips) lines << AgentPrompt::clipLine(*c, project);
    return lines.join(QStringLiteral("; "));
}

// ", over " and the picture clips under t in row order; "" when none.
QString overAt(double t, const Project& project) {
    std::vector<const Clip*> clips;
    for (const Clip& c : project.clips)
        if (isPicture(c) && under(c, t)) clips.push_back(&c);
    // Returning nothing here lets callers append the result without a test: over a gap the
    // sentence simply ends after the time.
    if (clips.empty()) return {};
    sortInRowOrder(project, clips);
    return QStringLiteral(", over ") + joinedLines(clips, project);
}

// Writes three lines in a fixed order: playhead, selection, range. The selection and range lines
// say "nothing" and "none" rather than being left out, so the agent can tell an empty selection
// from one it wasn't told about.
QString placeLines(const MagicPointers& pointers, const Project& project) {
    QStringList lines;
    lines << QStringLiteral("- Playhead: ") + seconds(pointers.playhead) + overAt(pointers.playhead, project);
    std::vector<const Clip*> selected;
    // An id whose clip is no longer in the project is dropped before the count is written, so
    // three ids with one clip deleted read "2 clips". The clips stay in the order of the selection
    // and aren't sorted by row.
    for (const Uuid& id : pointers.selected)
        if (const Clip* c = project.clips.find([&](const Clip& clip) { return clip.id == id; })) selected.push_back(c);
    if (selected.empty()) {
        lines << QStringLiteral("- Selected: nothing");
    } else {
        lines << QStringLiteral("- Selected: ") + QString::number(selected.size()) + QStringLiteral(" clip") +
                     (selected.size() == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(": ") +
                     joinedLines(selected, project);
    }
    lines << QStringLiteral("- In/out range: ") +
                 (pointers.range ? seconds(pointers.range->lower) + QStringLiteral(" to ") + seconds(pointers.range->upper)
                                 : QStringLiteral("none"));
    return lines.join(u'\n');
}

// How a mention picked from the list was written ("@Intro·3", "@clip:Beach·2"); empty for one typed.
QString pickedText(const MagicPointers& pointers, const QString& request, const Utf16Range& range) {
    // Both tests have to pass: the pick lies at exactly the range where the mention was found, and
    // standsIn accepts it for this request. An empty result makes the clip and media branches
    // write the current label instead.
    for (const MagicMention::Picked& pick : pointers.picked)
        if (pick.range == range && pick.standsIn(request)) return pick.written;
    return {};
}

// Gives at most one sentence for each different mention. A clip, marker or library file that can't
// be found by its id adds nothing. The result is sorted by its text, so it doesn't follow the
// order in which the person wrote the mentions.
QStringList pointedSentences(const std::vector<MagicMention::Found>& found, const MagicPointers& pointers,
                             const QString& request, const Project& project,
                             const std::vector<MagicMention::ClipLabel>& clipLabels,
                             const std::vector<MagicMention::MarkerLabel>& markerLabels) {
    QStringList sentences;
    // This list is read below with an index found in project.assets, so both have to keep the same
    // order and length.
    const std::vector<QString> mediaLabels = MagicMention::mediaLabels(project.assets);
    std::vector<MagicMention> seen;
    for (const auto& f : found) {
        // Repeats are judged by what is mentioned, not where. The same clip mentioned twice gets
        // one sentence, which uses the wording of the first place.
        if (std::find(seen.begin(), seen.end(), f.mention) != seen.end()) continue;
        seen.push_back(f.mention);
        const Uuid& id = f.mention.id;
        switch (f.mention.kind) {
            case MagicMention::Kind::clip: {
                const Clip* clip = project.clips.find([&](const Clip& c) { return c.id == id; });
                // The clip gives the details and the label gives the name to write, so both are
                // needed. The search goes by id because labels can be renumbered when clips come
                // and go.
                const auto label = std::find_if(clipLabels.begin(), clipLabels.end(), [&](const auto& l) { return l.id == id; });
                // A picked clip as it was written, though a clip added or deleted since renumbered it.
                const QString said = pickedText(pointers, request, f.range);
                if (clip && label != clipLabels.end())
                    sentences << (said.isEmpty() ? QStringLiteral("@clip:") + label->name : said) +
                                     QStringLiteral(" means exactly one clip on the timeline: ") +
                                     AgentPrompt::clipLine(*clip, project) + u'.';
                break;
            }
            case MagicMention::Kind::marker: {
                const auto label =
                    std::find_if(markerLabels.begin(), markerLabels.end(), [&](const auto& l) { return l.id == id; });
                // Markers don't go through pickedText: the sentence is built from the current
                // label and gives both the short form and the @marker: form, so either spelling in
                // the request can be matched to it.
                if (label != markerLabels.end())
                    sentences << u'@' + label->name + QStringLiteral(" (or @marker:") + label->name +
                                     QStringLiteral(") means the marker \"") + label->name + QStringLiteral("\" at ") +
                                     seconds(label->time) + QStringLiteral(" on the timeline.");
                break;
            }
            case MagicMention::Kind::media: {
                // An index is used rather than a pointer because it has to reach both the asset
                // and its label. It is negative when the id isn't in the library, and the break
                // then leaves the switch, so the loop goes on to the next mention.
                const std::ptrdiff_t at = project.assets.indexWhere([&](const MediaAsset& m) { return m.id == id; });
                if (at < 0) break;
                // Written as the person wrote it: a later item of a shared name by its numbered label, a
                // picked one as it was put in.
                const MediaAsset& a = project.assets[static_cast<std::size_t>(at)];
                const QString name = QString::fromStdString(a.name);
                const QString said = pickedText(pointers, request, f.range);
                sentences << (said.isEmpty() ? u'@' + mediaLabels[static_cast<std::size_t>(at)] : said) +
                                 QStringLiteral(" means the library file ") + name + QStringLiteral(" (asset_id ") +
                                 QString::fromStdString(a.id.string()) + QStringLiteral(").");
                break;
            }
            case MagicMention::Kind::playhead: sentences << QStringLiteral("@playhead means the playhead above."); break;
            case MagicMention::Kind::selected:
                // With nothing selected the sentence tells the agent to carry on with the rest of
                // the request, in keeping with the opening text, which says that nobody can answer
                // a question during the run. The range below is handled the same way.
                sentences << (pointers.selected.empty()
                                  ? QStringLiteral("@selected: nothing was selected, so do the best you can from the rest of what they said.")
                                  : QStringLiteral("@selected means exactly the selected clips above, no others."));
                break;
            case MagicMention::Kind::range:
                sentences << (pointers.range
                                  ? QStringLiteral("@in-out means the in/out range above.")
                                  : QStringLiteral("@in-out: no in/out range was set, so do the best you can from the rest of what they said."));
                break;
        }
    }
    // By Unicode scalar value: UTF-32 comparison, since UTF-16 order differs above the BMP.
    std::sort(sentences.begin(), sentences.end(), [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });
    return sentences;
}

// Lists the typed times with the clips they fall on: first a range, if there is one, then the
// single times.
QStringList timeItems(const QString& request, const Project& project) {
    QStringList items;
    // The range and the single times are both looked for in the text after its marker mentions
    // have been replaced, not in the raw request, so the two searches work on the same wording.
    const QString text = MagicMention::replaceMarkerMentions(request, project);
    const auto range = MagicTimes::typedRange(text, project.fps);
    if (range) {
        std::vector<const Clip*> clips;
        // Keeps clips that overlap the range by more than the slack; touching isn't enough. For a
        // range of 2 to 4, a clip at 0-2 fails 2.000001 < 2 and one at 4-6 fails 4 < 3.999999,
        // while one at 1-3 passes both tests.
        for (const Clip& c : project.clips)
            if (isPicture(c) && range->start + edge < c.start + c.duration && c.start < range->end - edge) clips.push_back(&c);
        // A range can take in several clips of one track, so order within a row matters here,
        // unlike in overAt, which sorts by row alone.
        sortInClipOrder(project, clips);
        items << u'"' + range->text + QStringLiteral("\" is ") + seconds(range->start) + QStringLiteral(" to ") +
                     seconds(range->end) + QStringLiteral(" on the timeline") +
                     (clips.empty() ? QString() : QStringLiteral(", over ") + joinedLines(clips, project)) + u'.';
    }
    for (const MagicTimes::Typed& t : MagicTimes::find(text, project.fps)) {
        // A time whose text is part of the range's text has been covered by the range item: with
        // "0:10 to 0:20" the ends aren't listed again as single times.
        if (t.unitOnly || (range && range->text.contains(t.text))) continue;
        // A lone time is ambiguous, so both readings are offered. "5s" is given as 5.00s with the
        // clips found there in case a place is meant, followed by the note that it may be a
        // length.
        items << u'"' + t.text + QStringLiteral("\" is ") + seconds(t.seconds) +
                     QStringLiteral(" (if it's a place on the timeline") + overAt(t.seconds, project) +
                     QStringLiteral("; it may be a length instead).");
    }
    return items;
}

}  // namespace

const QString& AgentPrompt::rules() {
    // Converted from UTF-8 once, on the first call. The initialisation of a local static is
    // thread-safe, and the reference returned stays valid until the program ends.
    static const QString text = QString::fromUtf8(rulesText);
    return text;
}

// The arrays have static storage, so these spans can be kept for as long as the program runs.
std::span<const std::string_view> AgentPrompt::toolNames() { return tools; }
std::span<const std::string_view> AgentPrompt::argumentNames() { return arguments; }

// The name comes from the clip's kind: a fixed word for a solid, its own text for a title, and the
// library file's name for the rest. The id at the end is what tells apart clips that share a name.
QString AgentPrompt::clipLine(const Clip& clip, const Project& project) {
    QString name;
    if (clip.kind == ClipKind::solid) {
        name = QStringLiteral("Solid");
    } else if (clip.kind == ClipKind::text) {
        // Line breaks in a title become spaces so that the clip stays on one line of the prompt.
        name = QString::fromStdString(clip.text.string).replace(u'\n', u' ');
        if (name.isEmpty()) name = QStringLiteral("Text");
    } else {
        // The result is null both for a clip without an asset id and for an id the library doesn't
        // hold, and either one is shown as "Missing".
        const MediaAsset* asset =
            clip.assetID ? project.assets.find([&](const MediaAsset& a) { return a.id == *clip.assetID; }) : nullptr;
        name = asset ? QString::fromStdString(asset->name) : QStringLiteral("Missing");
    }
    // The end is worked out from the duration: a start of 1.5 and a duration of 2.25 give
    // 1.50s-3.75s. The track labels are worked out anew for each line.
    return u'"' + name + QStringLiteral("\" on ") +
           MagicMention::trackLabel(MagicMention::trackLabels(project), clip.trackID) + u' ' + seconds(clip.start) + u'-' +
           seconds(clip.start + clip.duration) + QStringLiteral(" (id ") + QString::fromStdString(clip.id.string()) + u')';
}

// The request and the picked places have to be in the same state, both after trimming, because
// parse and pickedText compare places in this very string.
std::optional<QString> AgentPrompt::editorContext(const MagicPointers& pointers, const QString& request,
                                                  const Project& project) {
    // The clip and marker labels are made once and used both to parse the request and to word the
    // sentences, so a name that was recognised is the name that gets explained.
    const auto clipLabels = MagicMention::clipLabels(project);
    const auto markerLabels = MagicMention::markerLabels(project);
    const auto found = MagicMention::parse(request, project.assets, clipLabels, markerLabels, pointers.picked);
    const bool hasClips = !project.clips.empty();
    // Typed times alone aren't enough on an empty timeline: without clips and mentions the section
    // is left out, whatever times the request holds.
    if (!hasClips && found.empty()) return std::nullopt;

    const QString places = hasClips ? placeLines(pointers, project) : QString();
    const QStringList sentences = pointedSentences(found, pointers, request, project, clipLabels, markerLabels);
    const QStringList times = timeItems(request, project);

    QString out;
    // The places have to come first, because the sentences about @playhead, @selected and @in-out
    // refer to them as "above".
    if (hasClips) out += QStringLiteral("Where they were in the editor when they asked:\n") + places + u'\n';
    if (!sentences.isEmpty())
        out += QStringLiteral("They pointed with @: ") + sentences.join(u' ') +
               QStringLiteral(" Act on exactly what they pointed at.\n");
    if (!times.isEmpty()) out += QStringLiteral("Times in their request: ") + times.join(u' ') + u'\n';
    // The places are sent even when the request has nothing to do with them, so this tells the
    // agent when to ignore them. Without it, a clip that happened to be selected could narrow a
    // request meant for the whole edit.
    if (hasClips)
        out += QStringLiteral("Use the playhead, selection and range only when their words point at them (\"here\", "
                              "\"this clip\", \"these\", \"this spot\", \"from here on\", or an @). Otherwise the request "
                              "is about the whole edit, whatever happens to be selected.");
    // Without clips the text ends with a line break from the mentions or the times. Trimming it
    // keeps the gap to the next section at one blank line.
    return trimmed(out);
}

// The sections go in a fixed order: opening, request, editor context if there is some, state of
// the timeline, rules.
QString AgentPrompt::prompt(const QString& request, const Project& project, const std::optional<MagicPointers>& pointers) {
    const QString asked = trimmed(request);
    // Audio clips aren't counted, so a timeline that holds music alone gets the wording for
    // building from the library.
    std::size_t pictures = 0;
    for (const Clip& c : project.clips)
        if (isPicture(c)) ++pictures;

    QStringList sections;
    sections << QString::fromUtf8(openingText);
    // A request of nothing but white space is empty after trimming and counts as no request. The
    // general task then depends on whether there are pictures to improve.
    if (!asked.isEmpty())
        sections << QStringLiteral("What they asked for: \"") + asked + u'"';
    else if (pictures > 0)
        sections << QStringLiteral("They didn't ask for anything in particular: make the edit on the timeline better, "
                                   "the way a skilled editor would.");
    else
        sections << QStringLiteral("They didn't ask for anything in particular: make the best short video you can from "
                                   "the library, the way a skilled editor would cut it to share.");
    // The picks are moved using the untrimmed request, then read against the trimmed one. In "
    // cut @Intro" the mention starts at 6; with the two leading spaces gone it starts at 4, and an
    // unmoved pick would no longer match.
    if (pointers)
        if (auto context = editorContext(trimmedPicks(*pointers, request), asked, project)) sections << *context;
    // The length is written without decimals, as a rough size. The count is of picture clips, the
    // same number that chose the wording above.
    if (pictures > 0)
        sections << QStringLiteral("The timeline already has an edit (") + QString::number(pictures) +
                        QStringLiteral(" clips, about ") + QString::fromStdString(fixedText(duration(project), 0)) +
                        QStringLiteral(" seconds). Work on that edit: change it to do what they asked, and keep what "
                                       "already works. Don't delete it and start again unless they asked for something new.");
    else
        sections << QStringLiteral("The timeline is empty: build the video from the library.");
    sections << rules();
    return sections.join(QStringLiteral("\n\n"));
}

}  // namespace lumivane
