/*
 * Builds small projects with fixed ids, has AgentPrompt turn a request, the project and the
 * pointers into prompt text, and compares that text byte for byte with stored files. PromptFixture
 * hands out ids in the order clips and media are created, so reordering the set-up calls changes
 * the ids a stored prompt contains. The later tests check single clip labels and the decimal point
 * directly, without a stored file.
 */
#include <gtest/gtest.h>

#include <QFile>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "assistant/AgentPrompt.h"
#include "model/FrameSettings.h"
#include "support/GermanNumbers.h"
#include "support/Sketch.h"

namespace lumivane {
namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// Ids that stay the same from run to run, so that prompts can be compared with files.
Uuid fixedID(int n) {
    // A UUID in text takes 36 characters, so 40 leaves room for the closing null. The digit is n
    // modulo 10, so 1 and 11 would give the same id.
    char text[40];
    std::snprintf(text, sizeof text, "0000000%d-AAAA-4BBB-8CCC-00000000000%d", n % 10, n % 10);
    return *Uuid::parse(text);
}

struct PromptFixture {
    testsupport::Sketch s;
    // Clips and media draw from this one counter: in "three-pictures" the two media get 1 and 2
    // and the first clip 3. Ids set by hand, such as 8 for the title there, don't advance it and
    // must not meet a number it reaches.
    int next = 1;
    Uuid add(ClipKind kind, std::size_t track, double start, double duration, std::optional<Uuid> asset = std::nullopt) {
        Clip& c = s.add(kind, kind == ClipKind::audio ? s.a(track) : s.v(track), start, duration, asset);
        c.id = fixedID(next++);
        return c.id;
    }
    Uuid media(MediaKind kind, const std::string& name) {
        s.asset(kind, 20, name);
        // The asset just added is taken to be the last in the list. Its id is replaced before it
        // is returned, so clips made afterwards refer to the fixed id.
        s.project.assets.edit(s.project.assets.size() - 1).id = fixedID(next);
        return fixedID(next++);
    }
};

std::string lines(const std::string& text) {
    std::string out;
    std::istringstream in(text);
    int n = 1;
    for (std::string line; std::getline(in, line); ++n) out += std::to_string(n) + ": " + line + "\n";
    return out;
}

// Compares with tests/assistant/prompts/<name>.txt; on a difference the prompt made is written beside
// the build's test screens for a diff, and both are shown line by line.
void expectPrompt(const char* name, const QString& prompt) {
    const std::filesystem::path expectedFile = std::filesystem::path(LUMIVANE_PROMPTS_DIR) / (std::string(name) + ".txt");
    std::ifstream in(expectedFile, std::ios::binary);
    // A file that can't be opened reads as empty, so a prompt with no stored file yet fails below
    // and still gets its made copy written.
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string actual = prompt.toStdString();
    if (expected == actual) return;
    const std::filesystem::path made = std::filesystem::path(LUMIVANE_TEST_SCREENS) / "prompts" / (std::string(name) + ".txt");
    std::filesystem::create_directories(made.parent_path());
    std::ofstream(made, std::ios::binary) << actual;
    ADD_FAILURE() << "prompt " << name << " differs; made: " << made << "\n--- expected\n"
                  << lines(expected) << "--- made\n"
                  << lines(actual) << "(diff " << expectedFile << " " << made << ")";
}

TEST(AgentPromptTest, PromptsMatchTheirFiles) {
    {
        PromptFixture f;
        expectPrompt("empty", AgentPrompt::prompt(q(" \n "), f.s.project, MagicPointers{}));
    }
    {
        PromptFixture f;
        const Uuid song = f.media(MediaKind::audio, "Song.wav");
        f.add(ClipKind::audio, 1, 0, 12.5, song);
        expectPrompt("audio-only", AgentPrompt::prompt(q(""), f.s.project, MagicPointers{3, {}, std::nullopt}));
    }
    {
        PromptFixture f;
        const Uuid beach = f.media(MediaKind::video, "Beach.mov");
        const Uuid song = f.media(MediaKind::audio, "Song.wav");
        f.add(ClipKind::video, 1, 0, 10, beach);
        Clip& title = f.s.add(ClipKind::text, f.s.v(2), 0, 3);
        title.id = fixedID(8);
        title.text.string = "Summer\nday";
        f.add(ClipKind::solid, 1, 10, 5);
        f.add(ClipKind::audio, 1, 0, 20, song);
        f.add(ClipKind::audio, 2, 30, 11.6, song);
        // Of these ids 5 is the first audio clip and 3 the video clip, while 9 belongs to nothing
        // in the project. The playhead at 10 s is where the video ends and the solid starts.
        MagicPointers pointers{10, {fixedID(5), fixedID(3), fixedID(9)}, TimeRange{2, 12.3}};
        expectPrompt("three-pictures", AgentPrompt::prompt(q("tighten the ending"), f.s.project, pointers));
    }
    {
        PromptFixture f;
        const Uuid beach = f.media(MediaKind::video, "Beach.mov");
        f.add(ClipKind::video, 1, 0, 10, beach);
        f.add(ClipKind::video, 1, 10, 5, beach);
        f.s.project.markers = SharedList<Marker>{Marker{fixedID(7), 12.4, "Jump", MarkerTint::yellow}};
        // No clip is called Gone, and @selected meets an empty list. The repeated @playhead, the
        // inner quotes and the outer blanks are part of the case too.
        const char* request = "  cut @clip:Gone and say \"hi\" at @Jump, @playhead and @playhead, use @Beach on "
                              "@selected from 0:05 to 0:08 for 5s\n";
        expectPrompt("mentions", AgentPrompt::prompt(q(request), f.s.project, MagicPointers{6, {}, std::nullopt}));
    }
    {
        PromptFixture f;
        f.add(ClipKind::solid, 1, 0, 4);
        f.add(ClipKind::solid, 2, 4, 4);
        // At 4 s the solid on V1 has just ended and the one on V2 starts, so the stored prompt
        // fixes how a playhead on such an edge is described.
        expectPrompt("playhead-at-edge", AgentPrompt::prompt(q("fade this"), f.s.project, MagicPointers{4, {}, std::nullopt}));
    }
    {
        PromptFixture f;
        f.media(MediaKind::video, "Beach.mov");
        expectPrompt("media-on-empty", AgentPrompt::prompt(q("make something of @Beach"), f.s.project, MagicPointers{}));
    }
}

TEST(AgentPromptTest, ClipLinesNameClipsByKind) {
    PromptFixture f;
    const Uuid solid = f.add(ClipKind::solid, 1, 1.5, 2.25);
    Clip& blank = f.s.add(ClipKind::text, f.s.v(2), 0, 1);
    blank.text.string = "\n";
    Clip& empty = f.s.add(ClipKind::text, f.s.v(2), 2, 1);
    empty.text.string = "";
    const Uuid missing = f.add(ClipKind::video, 1, 5, 1, Uuid::random());
    const Project& p = f.s.project;
    EXPECT_EQ(AgentPrompt::clipLine(*p.clips.find([&](const Clip& c) { return c.id == solid; }), p),
              q("\"Solid\" on V1 1.50s-3.75s (id 00000001-AAAA-4BBB-8CCC-000000000001)"));
    // These two clips kept the ids the sketch gave them, so just the beginning is compared. A line
    // break in the text becomes a space, while empty text falls back to the word Text.
    EXPECT_TRUE(AgentPrompt::clipLine(p.clips[1], p).startsWith(q("\" \" on V2 0.00s-1.00s")));
    EXPECT_TRUE(AgentPrompt::clipLine(p.clips[2], p).startsWith(q("\"Text\" on V2")));
    EXPECT_TRUE(AgentPrompt::clipLine(*p.clips.find([&](const Clip& c) { return c.id == missing; }), p).startsWith(q("\"Missing\"")));
}

// The program keeps numbers in the C locale after Qt sets the process's locale; under a German numeric
// locale the prompt and the frame-rate label still write a full stop.
TEST(AgentPromptTest, NumbersKeepTheFullStopUnderAGermanLocale) {
    testsupport::GermanNumbers german;
    if (!german.active()) GTEST_SKIP() << "no German locale could be built here (localedef de_DE failed)";
    PromptFixture f;
    f.add(ClipKind::solid, 1, 0, 20);
    const QString prompt = AgentPrompt::prompt(q("trim it"), f.s.project, MagicPointers{12.3, {}, std::nullopt});
    EXPECT_TRUE(prompt.contains(q("- Playhead: 12.30s, over \"Solid\" on V1 0.00s-20.00s"))) << prompt.toStdString();
    EXPECT_EQ(fpsLabel(29.97), "29.97 fps");
}

}  // namespace
}  // namespace lumivane
