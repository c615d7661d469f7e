/*
 * Maps a tool name to a status word by a linear search through one constant table. A second array,
 * built from that table during compilation, holds the names alone, so the two can't drift apart.
 */
#include "assistant/AgentActivity.h"

#include <array>
#include <utility>

namespace lumivane {

namespace {

// The size is written by hand. An entry added without raising it fails to compile, while one
// removed without lowering it leaves a pair of empty views at the end.
constexpr std::array<std::pair<std::string_view, std::string_view>, 34> words{{
    {"list_media", "reading"},       {"get_project", "reading"},      {"list_looks", "reading"},
    {"look_at_media", "watching"},   {"note_media", "noting"},        {"analyze_media", "studying"},
    {"get_transcript", "listening"}, {"add_clip", "cutting"},         {"trim_clip", "cutting"},
    {"move_clip", "cutting"},        {"split_clip", "cutting"},       {"delete_clips", "cutting"},
    {"set_sequence", "cutting"},     {"add_track", "cutting"},        {"set_grade", "grading"},
    {"add_title", "titling"},        {"set_title_style", "titling"},  {"search_media", "searching"},
    {"set_marker", "marking"},       {"delete_markers", "marking"},   {"set_in_out", "marking"},
    {"set_transform", "editing"},    {"freeze_frame", "editing"},     {"reverse_clip", "editing"},
    {"detach_audio", "editing"},     {"duplicate_clip", "editing"},   {"add_solid", "editing"},
    {"set_solid_color", "editing"},  {"set_track", "editing"},        {"set_audio", "finishing"},
    {"set_transition", "finishing"}, {"get_frame", "checking"},       {"playback", "checking"},
    {"history", "checking"},
}};
constexpr std::size_t wordCount = words.size();

constexpr std::array<std::string_view, wordCount> names = [] {
    std::array<std::string_view, wordCount> out{};
    for (std::size_t i = 0; i < wordCount; ++i) out[i] = words[i].first;
    return out;
}();

}  // namespace

std::string_view activityWord(std::string_view tool) {
    // The test for an empty name keeps such an unfilled pair from matching, which would give an
    // empty word instead of "thinking".
    for (std::size_t i = 0; i < wordCount; ++i)
        if (words[i].first == tool && !tool.empty()) return words[i].second;
    return "thinking";
}

std::span<const std::string_view> activityToolNames() { return names; }

}  // namespace lumivane
