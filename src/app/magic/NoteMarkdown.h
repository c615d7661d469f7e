#pragma once

#include <QString>

#include <cstddef>
#include <optional>

namespace lumivane {

// The result note's text as rich text: the inline marks only — *emphasis* and _emphasis_, **strong** and
// __strong__, `code`, [links](address) and backslash escapes — with everything else (headings, list
// bullets, line breaks, runs of spaces) kept as written. A mark without its closing partner stays
// literal. Only http and https links become links (tinted `linkColor`); a link of any other scheme (an
// outside agent's words may echo a web page's "javascript:" or "file:" address) shows its words as plain
// text. None when the text can't be read (a lone surrogate or a NUL); the caller shows it literally.
//
// Marks pair as CommonMark pairs them: emphasis by its runs' flanking and nearest opener, a link with
// no link inside it, code spans (of one or more backticks) before everything else. The work is linear in
// the text and nothing recurses, however deep its marks nest.
//
// The result is an HTML fragment for a rich-text label; white space is kept by the label's own style.
// Pure; any thread.
//
// `steps`, when given, gets how many steps of work the reading took: never more than
// `noteMarkdownStepsPerCharacter` for each character of the text (for the tests of that bound).
std::optional<QString> noteMarkdownHtml(const QString& text, std::size_t* steps = nullptr);
inline constexpr std::size_t noteMarkdownStepsPerCharacter = 24;

// The tint of the note's links, #8AB4FF.
inline constexpr const char* noteLinkColor = "#8AB4FF";

// Whether a link address may be opened from a note: http or https with a host.
bool isOpenableNoteLink(const QString& address);

}  // namespace lumivane
