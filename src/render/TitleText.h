#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/Project.h"
#include "model/Uuid.h"

namespace lumivane {

// How much text a title keeps. A title's text may be anything a person types or pastes, but what a
// frame can show is far less: at the smallest size the inspector and the tools set (12), a 16:9 frame
// holds some 77 lines of at most about 600 narrow characters, and a title whose lines reach past
// 16383 pixels is not drawn at all. Laying out and comparing text costs time with every code point, so
// a title keeps no more than its first `longestTitleText` characters (Unicode code points), cut where a
// character a person sees ends.
// Pure functions: any thread.
inline constexpr std::size_t longestTitleText = 65536;

// The first longestTitleText code points of UTF-8 text (all of it when it has no more), less those of a
// character (a letter with its marks, a flag, a family emoji) that the bound would split: the character
// goes whole. Only a single character longer than the bound is cut inside, at the bound.
std::string_view keptTitleText(std::string_view text);
// The number of characters (code points) of UTF-8 text, counted by their first bytes.
std::size_t codePointCount(std::string_view text);

// A title that was cut: its clip, and how many characters its text had.
struct CutTitle {
    Uuid clip;
    std::size_t characters = 0;
};
// Cuts every clip's title text to keptTitleText (other kinds carry a text too). Clips are written only
// when they are cut, so the others stay shared. The clips cut, in the order of the project's clips.
std::vector<CutTitle> cutLongTitles(Project& project);
// The line that says so: "The title of clip <id> had <n> characters; it keeps its first 65536, more
// than any frame shows."
std::string cutTitleMessage(const CutTitle& cut);

}  // namespace lumivane
