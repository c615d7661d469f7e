/*
 * Checks the JSON reader and writer and the nesting limit they work under. JsonWriter builds text
 * call by call and hands it over with take, and JsonCursor walks text from front to back, throwing
 * SyntaxError where it breaks the grammar. jsonNestsWithin only counts brackets, so it can judge
 * text that is not valid JSON. Both must stop at the same depth.
 */
#include <gtest/gtest.h>

#include "model/JsonCursor.h"
#include "model/JsonDepth.h"
#include "model/JsonWriter.h"

namespace lumivane {
namespace {

std::string readOneString(std::string_view text) {
    JsonCursor cursor(text);
    std::string s = cursor.readString();
    // Without this, text left over after the closing quote would go unnoticed.
    cursor.expectEnd();
    return s;
}

TEST(Json, StringsRoundTripThroughWriterAndCursor) {
    // The length 26 takes in the literal's own closing zero, so with the one added that string
    // ends in two zero bytes, which must survive the trip.
    for (std::string s : {std::string("plain"), std::string("quote \" and \\ slash"),
                          std::string("tab\tline\nreturn\rbell\x07 nul", 26) + std::string(1, '\0'),
                          std::string("é ünï 日本 🎬"), std::string()}) {
        JsonWriter w(false);
        w.value(std::string_view(s));
        std::string text = w.take();
        EXPECT_EQ(readOneString(text), s) << text;
    }
    // The raw literal leaves the escapes for the cursor to decode: the surrogate pair becomes one
    // character and \/ a plain slash.
    EXPECT_EQ(readOneString(R"("\u00e9\ud83c\udfac\/")"), "é🎬/");
}

TEST(Json, CursorRefusesMalformedText) {
    const char* cases[] = {
        "[1 2]", "[1,]", "[,1]", "{\"a\" 1}", "{\"a\":1,}", "{\"a\":1 \"b\":2}", "{1:2}", "\"open", "[01]",
        "[1.]", "[.5]", "[-]", "[1e]", "[tru]", "[nul]", "\"\\x\"", "\"\\ud83c\"", "\"\\udfac\"", "\"a\nb\"",
        "\"\xff\"", "[1] x", "{\"a\":[}",
    };
    for (const char* text : cases) {
        JsonCursor cursor(text);
        // Both calls are needed: "[1] x" holds a complete value, and only expectEnd can object to
        // what follows it.
        EXPECT_THROW({
            cursor.skipValue();
            cursor.expectEnd();
        }, JsonCursor::SyntaxError) << text;
    }
}

TEST(Json, TheSharedDepthLimitCountsBracketsOutsideStringsOnly) {
    const std::size_t limit = maximumJsonDepth;
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // A surrounding object uses up one level, so limit - 1 arrays inside it still fit and limit do
    // not. In the case with two backslashes the second is itself escaped, so the quote after it
    // closes the string and the brackets that follow count.
    const struct {
        std::string text;
        bool within;
    } cases[] = {
        {nested(limit), true},
        {nested(limit + 1), false},
        {nested(100000), false},
        {"{\"a\":" + nested(limit - 1) + "}", true},
        {"{\"a\":" + nested(limit) + "}", false},
        // Brackets in strings, after escaped quotes and backslashes, do not open anything.
        {"[\"" + std::string(2000, '[') + "\"]", true},
        {"[\"\\\"" + std::string(2000, '{') + "\"]", true},
        {"[\"\\\\\"," + nested(limit) + "]", false},
        // Closers never take the count below zero, so stray ones cannot hide depth that follows.
        {std::string(1000, ']') + nested(limit + 1), false},
        {"", true},
    };
    for (const auto& c : cases) EXPECT_EQ(jsonNestsWithin(c.text), c.within) << c.text.substr(0, 40);
    EXPECT_EQ(JsonCursor::maximumDepth, maximumJsonDepth) << "project files keep to the same limit";
}

TEST(Json, CursorRefusesNestingPastItsLimitWithoutRecursingFurther) {
    auto nested = [](int depth, char open, char close) {
        return std::string(static_cast<std::size_t>(depth), open) + std::string(static_cast<std::size_t>(depth), close);
    };
    const std::string limitText = nested(JsonCursor::maximumDepth, '[', ']');
    JsonCursor atLimit(limitText);
    EXPECT_NO_THROW(atLimit.skipValue());
    // Far deeper than any stack would survive, were the skip not stopped at the limit.
    const std::string deepText = nested(200000, '[', ']');
    JsonCursor deep(deepText);
    EXPECT_THROW(deep.skipValue(), JsonCursor::SyntaxError);
    std::string objects;
    // Runs once more than the limit allows, and the closers match, so depth is the only thing
    // wrong with this text.
    for (int i = 0; i <= JsonCursor::maximumDepth; ++i) objects += "{\"a\":";
    objects += "1" + std::string(JsonCursor::maximumDepth + 1, '}');
    JsonCursor tooDeep(objects);
    try {
        tooDeep.skipValue();
        ADD_FAILURE() << "nesting past the limit was read";
    } catch (const JsonCursor::SyntaxError& e) {
        // The message names the limit as a number, so this text has to change along with
        // maximumDepth.
        EXPECT_NE(e.message.find("512"), std::string::npos) << e.message;
    }
    // Depth is counted, not positions: many shallow values one after another are fine.
    std::string wide = "[";
    // Opens 10000 brackets in all but is never more than three deep, which fails if closing a
    // bracket does not lower the count.
    for (int i = 0; i < 5000; ++i) wide += i ? ",[[1]]" : "[[1]]";
    wide += "]";
    JsonCursor many(wide);
    EXPECT_NO_THROW(many.skipValue());
}

TEST(Json, WriterNestsAndIndents) {
    JsonWriter pretty(true);
    pretty.beginObject();
    pretty.key("a");
    pretty.beginArray();
    pretty.value(std::int64_t{1});
    pretty.value(2.5);
    pretty.endArray();
    pretty.key("b");
    pretty.beginObject();
    pretty.endObject();
    pretty.key("c");
    pretty.value(true);
    pretty.endObject();
    // Empty containers stay on one line even when indenting, hence {} for "b".
    EXPECT_EQ(pretty.take(), "{\n  \"a\": [\n    1,\n    2.5\n  ],\n  \"b\": {},\n  \"c\": true\n}");

    JsonWriter compact(false);
    compact.beginArray();
    compact.value(0.1);
    compact.value(-0.0);
    compact.value(1e300);
    compact.beginArray();
    compact.endArray();
    compact.endArray();
    EXPECT_EQ(compact.take(), "[0.1,-0,1e+300,[]]");
}

}  // namespace
}  // namespace lumivane
