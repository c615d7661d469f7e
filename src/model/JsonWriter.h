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

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    void key(std::string_view k);

    void value(double v);
    void value(std::int64_t v);
    void value(bool v);
    void value(std::string_view v);

    std::string take() { return std::move(out_); }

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
