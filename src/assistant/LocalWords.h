#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <initializer_list>
#include <optional>
#include <span>

namespace lumivane {

// Small rule readers of a typed request: each looks at its words and gives one flag or value. They read
// the request lower-cased and test it with plain substring searches against fixed English phrase lists,
// so "fast" is also found in "breakfast"; a phrase carries its own spaces where it needs them. Pure; any
// thread (the patterns are compiled once, on first use).
namespace localwords {

// The text lower-cased as QString::toLower does it, quickly where it is plain (ASCII and characters
// without case).
QString lowered(const QString& text);

// True when any of the words (plain ASCII phrases) occurs in the text; false for none.
bool anyContained(std::span<const QLatin1StringView> words, QStringView text);
bool anyContained(std::initializer_list<QLatin1StringView> words, QStringView text);

// The text cut at every character that is not a letter, a digit, "_" or "-"; empty pieces dropped.
QStringList nameWords(QStringView text);
// The maximal runs of letters (or of digits), in order.
enum class Run { letters, digits };
QStringList characterRuns(QStringView text, Run run);
// The text cut at every character that is not a letter, "-" or an apostrophe "'"; empty pieces dropped.
QStringList phraseWords(QStringView text);

// Each reader takes the request as typed.

// The first quoted text of 1 to 120 characters ("…", “…”, '…', ‘…’; single quotes only opening at the
// start or after white space and closing before the end, white space or . , ! ? ; :), trimmed of spaces
// and tabs; none when there is none.
std::optional<QString> quotedText(const QString& request);
// The request with the quote that quotedText reads (its marks included) replaced by one space: the words
// the person wrote around a quoted title. The request itself when it quotes nothing.
QString withoutQuotedText(const QString& request);
// Names a title in words ("title", "heading", "text on", "call it", …), quoted text or not.
bool namesTitle(const QString& request);
// The title asked for: none when no title is asked (or a no-title phrase says so), "" for a title whose
// text is left to us, else the quoted text.
std::optional<QString> requestedTitle(const QString& request);
// Asks for the whole library or a new cut ("all my clips", "start over", "montage", …).
bool wantsWholeLibrary(const QString& request);
// Holds a speed word: "speed", "faster", "slower", "fast", "slow", "sped", "timelapse", "time lapse",
// "playback".
bool hasSpeedWord(const QString& request);
// The speed factor asked for ("slow motion" 0.5, "200%" 2, "3x" 3), clamped to 0.05…100; none without
// one (percentages and factors count only beside a speed word).
std::optional<double> requestedSpeed(const QString& request);
// Asks for every clip ("all of my videos", "each video", "every single shot").
bool asksForEveryClip(const QString& request);
// The request lower-cased with every phrase asksForEveryClip finds replaced by a space.
QString withoutEveryClipPhrases(const QString& request);
// The number of shots asked for, 2…200 ("use eight clips", "10+ quick cuts").
std::optional<int> requestedShotCount(const QString& request);
// Has a word asking to improve the edit ("tighten", "polish", "recut", …).
bool asksToImprove(const QString& request);
// Asks an opinion or for a change only where it fits ("?", "should I", "if it fits", …).
bool asksQuestion(const QString& request);
// Asks for sound effects ("sfx", "whoosh", "foley", …).
bool asksForSoundEffects(const QString& request);
// Asks to bring the audio to one level: a levelling phrase and an audio word.
bool asksToLevelAudio(const QString& request);

}  // namespace localwords

}  // namespace lumivane
