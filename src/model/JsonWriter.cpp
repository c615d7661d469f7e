/*
 * Builds JSON text by appending to one string, with a few flags in place of a stack. Values, keys
 * and opening brackets first pass through beforeValue, which settles the comma and the line break.
 * The caller must pair each begin with its end and follow each key with one value, since nothing
 * here checks the order.
 */
#include "model/JsonWriter.h"

#include <charconv>

namespace lumivane {

void JsonWriter::newline() {
    if (!pretty_) return;
    out_ += '\n';
    out_.append(static_cast<std::size_t>(depth_) * 2, ' ');
}

void JsonWriter::beforeValue() {
    // The key has already written the comma and indent, so its value follows on the same line.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    // A top-level value has no siblings and needs no separator.
    if (depth_ == 0) return;
    if (!first_) out_ += ',';
    first_ = false;
    newline();
}

void JsonWriter::open(char c) {
    beforeValue();
    out_ += c;
    ++depth_;
    first_ = true;
}

void JsonWriter::close(char c) {
    // Lowered before the line break, so that the bracket lines up with the line that opened the
    // container.
    --depth_;
    if (!first_) newline();  // an empty container stays "[]" or "{}"
    out_ += c;
    // The closed container is itself an element of its parent, so the next sibling needs a comma.
    first_ = false;
}

JsonWriter& JsonWriter::key(std::string_view k) {
    beforeValue();
    string(k);
    out_ += pretty_ ? ": " : ":";
    afterKey_ = true;
    return *this;
}

void JsonWriter::value(double v) {
    beforeValue();
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);  // shortest text that reads back the same
    out_.append(buffer, result.ptr);
}

void JsonWriter::value(std::int64_t v) {
    beforeValue();
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    out_.append(buffer, result.ptr);
}

void JsonWriter::value(bool v) {
    beforeValue();
    out_ += v ? "true" : "false";
}

void JsonWriter::value(std::string_view v) {
    beforeValue();
    string(v);
}

void JsonWriter::null() {
    beforeValue();
    out_ += "null";
}

void JsonWriter::string(std::string_view s) {
    static constexpr char hex[] = "0123456789abcdef";
    out_ += '"';
    std::size_t run = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        // Plain bytes, UTF-8 sequences included, gather in a run that is copied in one piece.
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out_.append(s.data() + run, i - run);
        run = i + 1;
        switch (c) {
            case '"': out_ += "\\\""; break;
            case '\\': out_ += "\\\\"; break;
            case '\n': out_ += "\\n"; break;
            case '\r': out_ += "\\r"; break;
            case '\t': out_ += "\\t"; break;
            case '\b': out_ += "\\b"; break;
            case '\f': out_ += "\\f"; break;
            default:
                out_ += "\\u00";
                out_ += hex[c >> 4];
                out_ += hex[c & 15];
        }
    }
    out_.append(s.data() + run, s.size() - run);
    out_ += '"';
}

}  // namespace lumivane
