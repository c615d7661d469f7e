#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/JsonDepth.h"

namespace lumivane {

// A pull reader over JSON text: the caller walks the document value by value, so that typed
// values are filled in directly without building a tree first. Syntax errors throw
// JsonCursor::SyntaxError (internal to the model library; its readers turn it into an Error).
//
// Arrays and objects may nest at most maximumDepth deep (the limit of every JSON reader), so that no
// file can drive a reader (or skipValue) into a stack overflow.
class JsonCursor {
public:
    enum class Kind { null, boolean, number, string, array, object };

    static constexpr int maximumDepth = maximumJsonDepth;

    struct SyntaxError {
        std::string message;
        std::size_t offset;
    };

    explicit JsonCursor(std::string_view text);

    // The kind of the next value (skips white space). Throws at the end of the text or on a
    // character that starts no value.
    Kind peek();

    void readNull();
    bool readBool();
    std::string readString();
    // The next number's text, checked against the JSON number grammar.
    std::string_view readNumberText();

    void beginObject();
    // Reads the next key and its colon, or the closing brace (then returns false).
    bool nextKey(std::string& key);
    void beginArray();
    // True when another element follows, false after the closing bracket.
    bool nextElement();

    // Skips one whole value, checking its syntax.
    void skipValue();
    // Nothing but white space may follow the top-level value.
    void expectEnd();

    std::size_t offset() const { return pos_; }

private:
    [[noreturn]] void fail(const char* what) const;
    void enter();
    void skipSpace();
    char next();  // the next non-space character, consumed
    void expectWord(std::string_view word);
    void appendCodePoint(std::string& out, std::uint32_t cp) const;
    std::uint32_t readHex4();

    std::string_view text_;
    std::size_t pos_ = 0;
    // Commas: after a member or element, the next call to nextKey/nextElement expects one.
    bool needComma_ = false;
    int depth_ = 0;  // arrays and objects open around the position
};

}  // namespace lumivane
