#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumivane {

// Writes JSON text straight into a string, pretty-printed (two-space indent) or compact.
// The caller decides the order of keys. Numbers must be finite (the caller checks).
class JsonWriter {
public:
    explicit JsonWriter(bool pretty) : pretty_(pretty) {}

    JsonWriter& beginObject() { open('{'); return *this; }
    void endObject() { close('}'); }
    JsonWriter& beginArray() { open('['); return *this; }
    void endArray() { close(']'); }
    // Returns the writer, for the key's value: w.key("a").value(1).
    JsonWriter& key(std::string_view k);

    void value(double v);
    void value(std::int64_t v);
    void value(bool v);
    void value(std::string_view v);
    void null();

    std::string take() { return std::move(out_); }
    // Room for that many bytes of text, for a large document written in one go.
    void reserve(std::size_t bytes) { out_.reserve(bytes); }

private:
    void beforeValue();
    void open(char c);
    void close(char c);
    void newline();
    void string(std::string_view s);

    std::string out_;
    bool pretty_;
    int depth_ = 0;
    bool first_ = true;      // no member or element written yet in the open container
    bool afterKey_ = false;  // the value about to be written belongs to a key
};

}  // namespace lumivane
