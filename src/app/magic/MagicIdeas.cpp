/*
 * Supplies the ready prompts for two Ideas menus and wraps past prompts for display. Each idea
 * function keeps one fixed table and passes it through pick, which drops the leading section when
 * the project has no edit. wrapHistoryText stands apart from them: it fills words greedily into
 * two lines and marks text that runs on.
 */
#include "app/magic/MagicIdeas.h"

#include <QRegularExpression>

#include "assistant/TextCharacters.h"

namespace lumivane {

namespace {

namespace tc = textcharacters;

// Goes by position, not by title, so "Improve" must stay first in both tables and a table must
// never be empty.
std::vector<IdeaSection> pick(const std::vector<IdeaSection>& all, bool hasEdit) {
    if (hasEdit) return all;
    // Without an edit there is nothing to improve: the first section goes.
    return {all.begin() + 1, all.end()};
}

}  // namespace

std::vector<IdeaSection> localIdeas(bool hasEdit) {
    // Built on the first call and kept; each call returns a copy, so a caller may change its own.
    // The symbol is a name that makeIdeasMenu hands to Glyph for drawing.
    static const std::vector<IdeaSection> all{
        {QStringLiteral("Improve"),
         {{QStringLiteral("Tighten it"), QStringLiteral("scissors"), QStringLiteral("Make it shorter and faster.")},
          {QStringLiteral("Cut to the beat"), QStringLiteral("metronome"), QStringLiteral("Cut it to the beat of the music.")},
          {QStringLiteral("One look"), QStringLiteral("camera.filters"), QStringLiteral("Give every shot the Film print look.")},
          {QStringLiteral("Clean it up"), QStringLiteral("sparkles"),
           QStringLiteral("Take out repeats and weak shots, and trim long shots.")}}},
        {QStringLiteral("Create"),
         {{QStringLiteral("Quick cut"), QStringLiteral("wand.and.stars"),
           QStringLiteral("Make a new quick cut of the best moments, to the beat.")},
          {QStringLiteral("30-second highlight"), QStringLiteral("star"),
           QStringLiteral("Make a fast 30 second highlight cut to the beat.")},
          {QStringLiteral("Vertical reel"), QStringLiteral("iphone"), QStringLiteral("Make a 20 second vertical video, fast.")},
          {QStringLiteral("Timelapse"), QStringLiteral("timer"), QStringLiteral("Speed every shot up 8x, over the music.")},
          {QStringLiteral("Slow and calm"), QStringLiteral("tortoise"), QStringLiteral("Make a calm 60 second cut.")}}},
        {QStringLiteral("Sound"),
         {{QStringLiteral("Even out levels"), QStringLiteral("slider.horizontal.3"),
           QStringLiteral("Make all audio clips the same output level.")}}},
    };
    return pick(all, hasEdit);
}

// Some titles, such as "Tighten it" and "Timelapse", also stand in localIdeas with other prompts,
// so a change to one table does not reach the other.
std::vector<IdeaSection> agentIdeas(bool hasEdit) {
    // The long prompts are adjacent literals joined with nothing between them, so each piece but
    // the last ends in its own space.
    static const std::vector<IdeaSection> all{
        {QStringLiteral("Improve"),
         {{QStringLiteral("Tighten it"), QStringLiteral("scissors"),
           QStringLiteral("Make this shorter so people keep watching: open on the strongest moment, cut the slow "
                          "starts and ends of shots, and drop weak or repeated shots.")},
          {QStringLiteral("Cut to the beat"), QStringLiteral("metronome"),
           QStringLiteral("Recut this to the beat of the music: cuts on beats, the biggest moments on bar starts, "
                          "and end on a bar.")},
          {QStringLiteral("Smooth it out"), QStringLiteral("wind"),
           QStringLiteral("Smooth this out: fix jumpy cuts, add a dissolve only where the scene changes, even out "
                          "the sound, and fade in and out.")},
          {QStringLiteral("One look"), QStringLiteral("camera.filters"),
           QStringLiteral("Give it one consistent look: the same warm film grade on every shot, matched in "
                          "brightness so it feels like one film.")}}},
        {QStringLiteral("Create"),
         {{QStringLiteral("Story"), QStringLiteral("book"),
           QStringLiteral("Make the best story you can from this footage: a clear beginning, middle and end, the "
                          "strongest moments where they land hardest, and shots left to breathe where it matters.")},
          {QStringLiteral("Highlight reel"), QStringLiteral("sparkles"),
           QStringLiteral("Make a 30 to 60 second highlight reel of the best moments, cut to the beat of the music, "
                          "opening on the strongest shot and ending on a bar.")},
          {QStringLiteral("Timelapse"), QStringLiteral("timer"),
           QStringLiteral("Make a timelapse over the music: speed the footage up, cut out the dead space where "
                          "nothing changes, keep the moments where something happens, and end on the strongest shot.")},
          {QStringLiteral("Vlog"), QStringLiteral("person.wave.2"),
           QStringLiteral("Make an engaging vlog, up to 8 minutes: hook in the first few seconds, keep the parts "
                          "where someone is talking or something happens, cut pauses, retakes and repeats, and add "
                          "short titles to mark each part.")},
          {QStringLiteral("Vertical reel"), QStringLiteral("iphone"),
           QStringLiteral("Make a fast, punchy 15 to 30 second vertical video for Reels and TikTok: 1080 by 1920, "
                          "a hook in the first second, quick cuts on the beat.")}}},
        {QStringLiteral("Sound"),
         {{QStringLiteral("Find music"), QStringLiteral("magnifyingglass"),
           QStringLiteral("Find music that suits this video and add it to the timeline. Make sure the music is "
                          "royalty free and does not require attribution.")},
          {QStringLiteral("Music and levels"), QStringLiteral("music.note"),
           QStringLiteral("Pick the best music in my Media for this edit, cut so the music and pictures land "
                          "together, keep voices clear over it, and fade in and out.")}}},
    };
    return pick(all, hasEdit);
}

QString wrapHistoryText(const QString& text, int lineLength) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Skipping empty parts means that leading, trailing and repeated blanks yield no words.
    const QStringList words = text.split(blanks, Qt::SkipEmptyParts);
    // QString::size() counts UTF-16 units, by which a single emoji can take two places or more.
    const auto length = [](const QString& line) { return static_cast<int>(tc::count(line)); };
    // Starts with one empty line, so that back() is valid at once and a text without words comes
    // out empty.
    QStringList lines{QString()};
    for (const QString& word : words) {
        // This reference may dangle after the append below, so that branch goes straight on to the
        // next word.
        QString& line = lines.back();
        if (line.isEmpty()) {
            // The cut-off end of a long word is dropped, not carried over: at 34, a word of 40
            // characters loses its last 6 and gets no "…".
            line = tc::first(word, static_cast<std::size_t>(lineLength)).toString();
            continue;
        }
        // The 1 is the joining space, and an exact fit counts: at 34, a line of 20 takes a word of
        // 13 but not one of 14.
        if (length(line) + 1 + length(word) <= lineLength) {
            line += QLatin1Char(' ') + word;
            continue;
        }
        // Only the first line can open another, which keeps the result to two.
        if (lines.size() == 1) {
            lines.append(tc::first(word, static_cast<std::size_t>(lineLength)).toString());
            continue;
        }
        // The second line is full: it ends here.
        if (length(line) >= lineLength)
            line = tc::trimSpacesAndTabs(tc::first(line, static_cast<std::size_t>(lineLength - 1))).toString();
        // The mark takes one place. At 34, a line of 33 ends up at 34 uncut, while a line of 34 is
        // cut to 33 first; blanks left by the cut go, so that the mark follows a word.
        line += QStringLiteral("\u2026");
        break;
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace lumivane
