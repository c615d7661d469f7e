#pragma once

#include <QString>

#include <optional>

namespace lumivane {

// The result note's text as rich text: the inline marks only — *emphasis* and _emphasis_, **strong** and
// __strong__, `code`, [links](address) and backslash escapes — with everything else (headings, list
// bullets, line breaks, runs of spaces) kept as written. A mark without its closing partner stays
// literal. Only http and https links become links (tinted `linkColor`); a link of any other scheme (an
// outside agent's words may echo a web page's "javascript:" or "file:" address) shows its words as plain
// text. None when the text can't be read (a lone surrogate or a NUL); the caller shows it literally.
//
// The result is an HTML fragment for a rich-text label; white space is kept by the label's own style.
// Pure; any thread.
std::optional<QString> noteMarkdownHtml(const QString& text);

// The tint of the note's links, #8AB4FF.
inline constexpr const char* noteLinkColor = "#8AB4FF";

// Whether a link address may be opened from a note: http or https with a host.
bool isOpenableNoteLink(const QString& address);

}  // namespace lumivane
