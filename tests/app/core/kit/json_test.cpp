/*
 * Checks the JSON layer: parsing and writing, the plain text form of values, the typed member
 * readers and the bound on nesting. Text goes through parseJson, which either returns a value or
 * throws a JsonFormatError. Nesting past the bound gives the more specific JsonDepthError, with or
 * without a parse callback. The readers then work on the parsed object and report a wrong type as
 * a JsonTypeError.
 */
#include "app/core/kit/json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillon {
namespace {

TEST(Json, KeepsMemberOrderOnReadAndWrite) {
    const Json value = parseJson(R"({"zeta":1,"alpha":{"b":2,"a":3},"mid":[3,1]})");
    EXPECT_EQ(toJsonText(value), R"({"zeta":1,"alpha":{"b":2,"a":3},"mid":[3,1]})");

    Json built;
    // The members are added against alphabetical order, so a sorted container would be noticed.
    built["second"] = 2;
    built["first"] = 1;
    EXPECT_EQ(toJsonText(built), R"({"second":2,"first":1})");
}

TEST(Json, IntegerAndRealStayApartAsTheTextWroteThem) {
    const Json value = parseJson(R"({"i":3,"r":3.0,"big":9007199254740993,"neg":-4})");
    EXPECT_TRUE(value["i"].is_number_integer());
    EXPECT_TRUE(value["r"].is_number_float());
    // The number is 2^53 + 1, the first positive integer a double cannot hold; by way of a double
    // it would come back ending in 992.
    EXPECT_EQ(value["big"].get<std::int64_t>(), 9007199254740993LL);  // not rounded through a double
    EXPECT_EQ(toJsonText(value), R"({"i":3,"r":3.0,"big":9007199254740993,"neg":-4})");
}

TEST(Json, TextThatIsNotJsonIsAFormatError) {
    // Besides broken syntax, the list has text after a complete value, a byte that is not valid
    // UTF-8, and numbers too large for a double, which must fail and not turn into infinity.
    for (const char* text : {"", "   ", "{", "[1,]", "nul", "{\"a\":1}x", "\"\xff\"", "1e999", "[-1e400]"}) {
        EXPECT_THROW(parseJson(std::string_view(text)), JsonFormatError) << text;
    }
}

struct TextFormCase {
    const char* json;
    const char* text;
};

class JsonTextForm : public ::testing::TestWithParam<TextFormCase> {};

TEST_P(JsonTextForm, ReadsAsExpected) {
    EXPECT_EQ(jsonTextForm(parseJson(std::string_view(GetParam().json))), GetParam().text);
}

// A real keeps a fraction or an exponent, so it stays distinct from an integer: 1e3 gives 1000.0.
// A string appears without quotes at the top level, and arrays and objects are written compactly
// in member order.
INSTANTIATE_TEST_SUITE_P(Values, JsonTextForm, ::testing::Values(
    TextFormCase{"3", "3"},
    TextFormCase{"-12", "-12"},
    TextFormCase{"3.0", "3.0"},
    TextFormCase{"0.1", "0.1"},
    TextFormCase{"2.5", "2.5"},
    TextFormCase{"1e3", "1000.0"},
    TextFormCase{"123456789.125", "123456789.125"},
    TextFormCase{"1e21", "1e+21"},
    TextFormCase{"-0.0", "-0.0"},
    TextFormCase{"true", "true"},
    TextFormCase{"false", "false"},
    TextFormCase{"null", "null"},
    TextFormCase{"\"plain\"", "plain"},
    TextFormCase{"[1,2.0]", "[1,2.0]"},
    TextFormCase{"{\"b\":1,\"a\":2}", "{\"b\":1,\"a\":2}"}));

TEST(Json, TypedReadersTreatMissingAndNullAsAbsentAndRejectOtherTypes) {
    const Json o = parseJson(R"({"s":"x","b":true,"i":7,"r":7.5,"whole":3.0,"n":null,"o":{},"a":[]})");
    EXPECT_EQ(optString(o, "s"), "x");
    EXPECT_EQ(optString(o, "missing"), std::nullopt);
    EXPECT_EQ(optString(o, "n"), std::nullopt);
    EXPECT_EQ(optBool(o, "b"), true);
    EXPECT_EQ(optInt(o, "i"), 7);
    // The number reader accepts integers too, while the integer reader refuses every real, even a
    // whole one.
    EXPECT_EQ(optNumber(o, "i"), 7.0);
    EXPECT_EQ(optNumber(o, "r"), 7.5);
    EXPECT_NE(optObject(o, "o"), nullptr);
    EXPECT_NE(optArray(o, "a"), nullptr);
    EXPECT_EQ(stringOr(o, "missing", "def"), "def");
    // The default also replaces a null member, not just a missing one.
    EXPECT_EQ(intOr(o, "n", 9), 9);

    EXPECT_THROW(optString(o, "i"), JsonTypeError);
    EXPECT_THROW(optBool(o, "s"), JsonTypeError);
    EXPECT_THROW(optInt(o, "r"), JsonTypeError);
    EXPECT_THROW(optInt(o, "whole"), JsonTypeError);  // 3.0 is a real
    EXPECT_THROW(optNumber(o, "s"), JsonTypeError);
    EXPECT_THROW(optObject(o, "a"), JsonTypeError);
    EXPECT_THROW(optArray(o, "o"), JsonTypeError);
    EXPECT_THROW(checkString(o, "b"), JsonTypeError);
    EXPECT_NO_THROW(checkString(o, "missing"));
}

// Repeats the opening and closing text depth times around the inner one: nested("[", "]", 2) gives
// "[[1]]".
std::string nested(const std::string& open, const std::string& close, int depth,
                   const std::string& inner = "1") {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += inner;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

struct DepthCase {
    const char* name;
    std::string text;
    bool parses;
};

class JsonDepth : public ::testing::TestWithParam<DepthCase> {};

// Text nested past the bound never becomes a value: the serialiser and the copy of such a value
// recurse once per level and would end the process on its stack.
TEST_P(JsonDepth, RefusesTextNestedPastTheBound) {
    const DepthCase& c = GetParam();
    if (c.parses) {
        const Json value = parseJson(c.text);
        // The test texts contain no spaces, so the compact output must have the same length as the
        // input. Writing the value also exercises the recursion at the deepest level allowed.
        EXPECT_EQ(toJsonText(value).size(), c.text.size());
        return;
    }
    try {
        parseJson(c.text);
        FAIL() << "parsed";
    } catch (const JsonDepthError& e) {
        EXPECT_STREQ(e.what(), "The text is nested more than 128 levels deep.");
    }
}

// The mixed case opens two levels per repeat: 128 / 2 + 1 = 65 repeats make 130 levels. Brackets
// inside a string must not count, so that text is only one level deep. The siblings open 20,001
// arrays but never more than three at a time, so closing a level has to lower the count again.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonDepth,
    ::testing::Values(
        DepthCase{"ArraysAtTheBound", nested("[", "]", kMaxJsonDepth), true},
        DepthCase{"ObjectsAtTheBound", nested("{\"a\":", "}", kMaxJsonDepth), true},
        DepthCase{"ArraysOneTooDeep", nested("[", "]", kMaxJsonDepth + 1), false},
        DepthCase{"ObjectsOneTooDeep", nested("{\"a\":", "}", kMaxJsonDepth + 1), false},
        DepthCase{"MixedOneTooDeep", nested("[{\"a\":", "}]", kMaxJsonDepth / 2 + 1), false},
        DepthCase{"HundredThousandArrays", nested("[", "]", 100'000), false},
        DepthCase{"HundredThousandObjects", nested("{\"a\":", "}", 100'000), false},
        // Only the opening counts: text broken off deep inside is refused for its depth too.
        DepthCase{"HundredThousandUnclosed", std::string(100'000, '['), false},
        DepthCase{"BracketsInsideAStringAreText",
                  "[\"" + std::string(100'000, '[') + "\"]", true},
        DepthCase{"ManyShallowSiblings", "[" + [] {
            std::string items;
            for (int i = 0; i < 10'000; ++i) items += i ? ",[[1]]" : "[[1]]";
            return items;
        }() + "]", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Json, ADepthErrorIsAFormatErrorToThoseWhoCatchOne) {
    // Code that handles only JsonFormatError therefore covers text that is nested too deeply as
    // well.
    EXPECT_THROW(parseJson(nested("[", "]", 1000)), JsonFormatError);
}

// The parse with a callback (the preference file keeps the members that were whole) holds the
// same bound, and its callback never sees a level past it.
TEST(Json, TheCallbackParseHoldsTheSameBound) {
    int deepest = 0;
    const Json::parser_callback_t watch = [&](int depth, Json::parse_event_t, Json&) {
        deepest = std::max(deepest, depth);
        // Returning true keeps the element; false would drop it from the result.
        return true;
    };
    EXPECT_NO_THROW(parseJson(nested("[", "]", kMaxJsonDepth), watch));
    EXPECT_THROW(parseJson(nested("[", "]", 100'000), watch), JsonDepthError);
    // The maximum is taken over both parses, so the refused text may not have reached the callback
    // below the bound either.
    EXPECT_LE(deepest, kMaxJsonDepth);
    // Broken text throws here too and is not returned as a discarded value.
    EXPECT_THROW(parseJson(std::string_view("{\"a\":"), watch), JsonFormatError);
}

TEST(Json, RealTextFormOfSpecialValues) {
    // JSON has no notation for these values, so they can only come from computed doubles and not
    // from parsed text.
    EXPECT_EQ(realTextForm(std::numeric_limits<double>::quiet_NaN()), "NaN");
    EXPECT_EQ(realTextForm(-std::numeric_limits<double>::infinity()), "-Infinity");
    // Sixteen digits are the shortest text that reads back as the same double.
    EXPECT_EQ(realTextForm(1.0 / 3.0), "0.3333333333333333");
}

}  // namespace
}  // namespace quillon
