/*
 * Reads JSON in a single forward pass, handing values to the caller as it asks for them instead of
 * building a tree. The caller begins an object or array, then alternates nextKey or nextElement
 * with reading or skipping one value until the call returns false. pos_ is the place in the text,
 * depth_ the nesting, and needComma_ tells whether a value has just ended. Any error throws
 * SyntaxError with the byte position.
 */
#include "model/JsonCursor.h"

namespace lumivane {

JsonCursor::JsonCursor(std::string_view text) : text_(text) {}

// Always throws, so callers carry on as if the check had passed and need no return after it.
void JsonCursor::fail(const char* what) const {
    throw SyntaxError{std::string("The file is not valid JSON: ") + what + " at byte " + std::to_string(pos_) + ".",
                      pos_};
}

void JsonCursor::skipSpace() {
    while (pos_ < text_.size()) {
        char c = text_[pos_];
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') break;
        ++pos_;
    }
}

// Skips white space first, so it serves between tokens and not inside a string.
char JsonCursor::next() {
    skipSpace();
    if (pos_ >= text_.size()) fail("unexpected end");
    return text_[pos_++];
}

// Judges by the first character and does not consume it; a misspelt word such as "nul" comes to
// light when the value is read.
JsonCursor::Kind JsonCursor::peek() {
    skipSpace();
    if (pos_ >= text_.size()) fail("unexpected end");
    switch (text_[pos_]) {
        case 'n': return Kind::null;
        case 't':
        case 'f': return Kind::boolean;
        case '"': return Kind::string;
        case '[': return Kind::array;
        case '{': return Kind::object;
        case '-':
        case '0': case '1': case '2': case '3': case '4':
        case '5': case '6': case '7': case '8': case '9': return Kind::number;
        default: fail("unexpected character");
    }
}

// At the end of the text substr gives a shorter piece, so a cut-off word fails too. What follows
// the word is left to the next call: "nullx" fails there.
void JsonCursor::expectWord(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) fail("unexpected word");
    pos_ += word.size();
}

void JsonCursor::readNull() {
    skipSpace();
    expectWord("null");
    needComma_ = true;
}

bool JsonCursor::readBool() {
    skipSpace();
    // Anything but a t is checked against "false", so other words fail.
    bool value = pos_ < text_.size() && text_[pos_] == 't';
    expectWord(value ? "true" : "false");
    needComma_ = true;
    return value;
}

std::uint32_t JsonCursor::readHex4() {
    if (pos_ + 4 > text_.size()) fail("short \\u escape");
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        char c = text_[pos_++];
        v <<= 4;
        if (c >= '0' && c <= '9') v |= static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f') v |= static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') v |= static_cast<std::uint32_t>(c - 'A' + 10);
        else fail("bad \\u escape");
    }
    return v;
}

// The lead byte carries the length and the top bits, each further byte six bits more: 0xE9 becomes
// C3 A9.
void JsonCursor::appendCodePoint(std::string& out, std::uint32_t cp) const {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string JsonCursor::readString() {
    // From the opening quote on, the text is read directly, so spaces in the string are kept.
    if (next() != '"') fail("expected a string");
    std::string out;
    for (;;) {
        // Copy a run of plain characters at once.
        std::size_t runStart = pos_;
        while (pos_ < text_.size()) {
            // Unsigned, because bytes from 0x80 up would be negative in a signed char and pass for
            // control characters.
            auto c = static_cast<unsigned char>(text_[pos_]);
            if (c == '"' || c == '\\' || c < 0x20) break;
            ++pos_;
        }
        out.append(text_.data() + runStart, pos_ - runStart);
        if (pos_ >= text_.size()) fail("unterminated string");
        char c = text_[pos_++];
        if (c == '"') break;
        // Steps back so that the error names the control character's own position.
        if (c != '\\') { --pos_; fail("control character in a string"); }
        if (pos_ >= text_.size()) fail("unterminated string");
        char e = text_[pos_++];
        switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                std::uint32_t cp = readHex4();
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    // A high surrogate must be followed at once by an escaped low one. D83D and
                    // DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
                    if (text_.substr(pos_, 2) != "\\u") fail("lone surrogate");
                    pos_ += 2;
                    std::uint32_t low = readHex4();
                    if (low < 0xDC00 || low > 0xDFFF) fail("lone surrogate");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    fail("lone surrogate");
                }
                appendCodePoint(out, cp);
                break;
            }
            default: fail("bad escape");
        }
    }
    // Raw bytes must be UTF-8.
    for (std::size_t i = 0; i < out.size();) {
        auto c = static_cast<unsigned char>(out[i]);
        // The lead byte's top bits give the sequence length, 0 for a byte that cannot start one.
        // The bytes after it must begin with the bits 10. An error here reports the position after
        // the closing quote.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > out.size()) fail("text that is not UTF-8");
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(out[i + k]) >> 6) != 2) fail("text that is not UTF-8");
        i += n;
    }
    needComma_ = true;
    return out;
}

std::string_view JsonCursor::readNumberText() {
    skipSpace();
    std::size_t start = pos_;
    auto digit = [&] { return pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9'; };
    // Requires at least one digit, so "-", "1." and "1e" fail.
    auto digits = [&] {
        if (!digit()) fail("bad number");
        while (digit()) ++pos_;
    };
    if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
    // A leading 0 ends the whole part: "012" yields "0", and the 1 left over fails at the next
    // token.
    if (pos_ < text_.size() && text_[pos_] == '0') ++pos_;
    else digits();
    if (pos_ < text_.size() && text_[pos_] == '.') { ++pos_; digits(); }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
        ++pos_;
        if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
        digits();
    }
    needComma_ = true;
    // Returns the characters as written; turning them into a number, and its range, is up to the
    // caller.
    return text_.substr(start, pos_ - start);
}

void JsonCursor::enter() {
    // The limit also bounds the recursion in skipValue. The closing bracket or brace takes the
    // level off again.
    if (++depth_ > maximumDepth) fail("arrays and objects nested more than 512 deep");
}

void JsonCursor::beginObject() {
    if (next() != '{') fail("expected an object");
    enter();
    // No comma is due before the first key.
    needComma_ = false;
}

bool JsonCursor::nextKey(std::string& key) {
    skipSpace();
    if (pos_ < text_.size() && text_[pos_] == '}') {
        ++pos_;
        --depth_;
        // The closed object is itself a value in whatever holds it, so a comma is due next. That
        // lets one flag serve all levels.
        needComma_ = true;
        return false;
    }
    if (needComma_ && next() != ',') fail("expected a comma or a closing brace");
    // After a comma a key must follow, so {"a":1,} fails here.
    key = readString();
    if (next() != ':') fail("expected a colon");
    // Reading the value sets the flag again, so the caller must read or skip it before asking for
    // another key.
    needComma_ = false;
    return true;
}

void JsonCursor::beginArray() {
    if (next() != '[') fail("expected an array");
    enter();
    needComma_ = false;
}

bool JsonCursor::nextElement() {
    skipSpace();
    if (pos_ < text_.size() && text_[pos_] == ']') {
        ++pos_;
        --depth_;
        needComma_ = true;
        return false;
    }
    if (needComma_ && next() != ',') fail("expected a comma or a closing bracket");
    // In [1,] this returns true after the comma, and reading the value then fails on the bracket.
    needComma_ = false;
    return true;
}

void JsonCursor::skipValue() {
    // Reads the value in full and drops it, so skipped parts must be valid JSON too.
    switch (peek()) {
        case Kind::null: readNull(); break;
        case Kind::boolean: readBool(); break;
        case Kind::number: readNumberText(); break;
        case Kind::string: readString(); break;
        case Kind::array:
            beginArray();
            while (nextElement()) skipValue();
            break;
        case Kind::object: {
            beginObject();
            std::string key;
            while (nextKey(key)) skipValue();
            break;
        }
    }
}

void JsonCursor::expectEnd() {
    // For use after the outermost value; white space may follow it, nothing else.
    skipSpace();
    if (pos_ != text_.size()) fail("text after the document");
}

}  // namespace lumivane
