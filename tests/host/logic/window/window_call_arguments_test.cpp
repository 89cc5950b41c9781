/*
 * Checks how channel arguments, which arrive as loosely typed EncodableValue objects, become plain
 * integers, booleans, requests and rectangles. Each parameterised suite pushes a table of named
 * cases through one reader and compares the complete result. For the request readers the tables
 * separate two kinds of bad input: a missing or wrongly typed field inside a map falls back to a
 * default, while a top-level value that is not a map yields no request. The region reader instead
 * answers unusable input with an empty list.
 */
#include "host/logic/window/window_call_arguments.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace quillon::host {
namespace {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

EncodableValue map(std::initializer_list<std::pair<const char*, EncodableValue>> entries) {
    EncodableMap result;
    for (const auto& [key, value] : entries) {
        // The key is wrapped as std::string, since the readers look fields up by text. Elements of
        // an initializer_list are const, so the value is copied here. With a key given twice,
        // emplace keeps the first entry.
        result.emplace(EncodableValue(std::string(key)), value);
    }
    return EncodableValue(std::move(result));
}

// The name becomes the suffix of the gtest test name, so within one table it must be unique and
// made only of letters, digits and underscores. The same holds for the other case structs below.
struct IntCase {
    std::string name;
    EncodableValue value;
    std::int32_t expected;
};

class ReadInt32 : public testing::TestWithParam<IntCase> {};

TEST_P(ReadInt32, ReadsOnlyIntegersAndKeepsTheLow32BitsOfInt64) {
    // GetParam() returns a reference to the stored case, so the pointer stays valid for the whole
    // call.
    EXPECT_EQ(readInt32(&GetParam().value), GetParam().expected);
}

// An int64 is cut to its low word, not clamped: 0x100000005 leaves 0x00000005, which is 5;
// 0xFFFFFFFF read as signed is -1; 0x80000000 is the smallest int32. A double, a bool or text
// gives 0 even where a conversion would be possible, so "12" does not become 12.
INSTANTIATE_TEST_SUITE_P(
    Values, ReadInt32,
    testing::Values(IntCase{"int32", EncodableValue(std::int32_t{-7}), -7},
                    IntCase{"int64Small", EncodableValue(std::int64_t{1920}), 1920},
                    IntCase{"int64HighBitsDropped", EncodableValue(std::int64_t{0x100000005}), 5},
                    IntCase{"int64LowWordNegative", EncodableValue(std::int64_t{0xFFFFFFFF}), -1},
                    IntCase{"int64MinOf32", EncodableValue(std::int64_t{0x80000000}), std::numeric_limits<std::int32_t>::min()},
                    IntCase{"doubleIsNoInteger", EncodableValue(10.0), 0},
                    IntCase{"boolIsNoInteger", EncodableValue(true), 0},
                    IntCase{"text", EncodableValue("12"), 0},
                    IntCase{"null", EncodableValue(), 0}),
    [](const auto& info) { return info.param.name; });

// The parameterised suite is registered as Values/ReadInt32, so this plain test can use the bare
// name. A null pointer, a container that is not a map and a map without the key all end in the
// same 0; callers cannot tell these from a real zero.
TEST(ReadInt32, AbsentValueReadsZero) {
    EXPECT_EQ(readInt32(nullptr), 0);
    EXPECT_EQ(readIntArgument(EncodableValue(EncodableList{}), "x"), 0);
    EXPECT_EQ(readIntArgument(map({{"y", std::int32_t{3}}}), "x"), 0);
}

// Neither 1 nor "true" is coerced. The last check passes a bare true without a map around it,
// which has no "alt" to find and so reads false.
TEST(ReadBoolArgument, OnlyTheBooleanTrueCounts) {
    EXPECT_TRUE(readBoolArgument(map({{"alt", true}}), "alt"));
    EXPECT_FALSE(readBoolArgument(map({{"alt", false}}), "alt"));
    EXPECT_FALSE(readBoolArgument(map({{"alt", std::int32_t{1}}}), "alt"));
    EXPECT_FALSE(readBoolArgument(map({{"alt", "true"}}), "alt"));
    EXPECT_FALSE(readBoolArgument(map({}), "alt"));
    EXPECT_FALSE(readBoolArgument(EncodableValue(true), "alt"));
}

// An empty expected value means that the arguments describe no shortcut at all, which differs from
// a request filled with defaults.
struct HotkeyCase {
    std::string name;
    EncodableValue arguments;
    std::optional<HotkeyRequest> expected;
};

class ReadHotkeyRequest : public testing::TestWithParam<HotkeyCase> {};

TEST_P(ReadHotkeyRequest, BuildsModifiersWithoutRepeatAndDefaultsToSpace) {
    EXPECT_EQ(readHotkeyRequest(GetParam().arguments), GetParam().expected);
}

// Each request expected below carries this bit, so one without modifiers equals kNoRepeat and not
// 0.
constexpr std::uint32_t kNoRepeat = kHotkeyModNoRepeat;

// Flags are or-ed in only for a boolean true: in "ctrlAltR" the false shift and win add nothing,
// and in "integerFlagIsNoBoolean" control given as 1 is ignored. An unusable vk does not reject
// the request: 82.0 with shift keeps the shift bit and falls back to 0x20. A list is refused even
// though it holds a usable 82.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ReadHotkeyRequest,
    testing::Values(
        HotkeyCase{"ctrlAltR",
                   map({{"vk", std::int32_t{82}}, {"control", true}, {"alt", true}, {"shift", false}, {"win", false}}),
                   HotkeyRequest{kNoRepeat | kHotkeyModControl | kHotkeyModAlt, 82}},
        HotkeyCase{"missingVkIsSpace", map({{"control", true}}), HotkeyRequest{kNoRepeat | kHotkeyModControl, 0x20}},
        HotkeyCase{"integerFlagIsNoBoolean", map({{"vk", std::int32_t{82}}, {"control", std::int32_t{1}}}),
                   HotkeyRequest{kNoRepeat, 82}},
        HotkeyCase{"int64Vk", map({{"vk", std::int64_t{0x7A}}, {"win", true}}), HotkeyRequest{kNoRepeat | kHotkeyModWin, 0x7A}},
        HotkeyCase{"doubleVkIsSpace", map({{"vk", 82.0}, {"shift", true}}), HotkeyRequest{kNoRepeat | kHotkeyModShift, 0x20}},
        HotkeyCase{"textVkIsSpace", map({{"vk", "82"}}), HotkeyRequest{kNoRepeat, 0x20}},
        HotkeyCase{"allModifiers",
                   map({{"vk", std::int32_t{0x41}}, {"control", true}, {"alt", true}, {"shift", true}, {"win", true}}),
                   HotkeyRequest{kNoRepeat | kHotkeyModControl | kHotkeyModAlt | kHotkeyModShift | kHotkeyModWin, 0x41}},
        HotkeyCase{"listIsNoShortcut", EncodableValue(EncodableList{EncodableValue(std::int32_t{82})}), std::nullopt},
        HotkeyCase{"nullIsNoShortcut", EncodableValue(), std::nullopt}),
    [](const auto& info) { return info.param.name; });

struct MoveCase {
    std::string name;
    EncodableValue arguments;
    std::optional<MoveRequest> expected;
};

class ReadMoveRequest : public testing::TestWithParam<MoveCase> {};

TEST_P(ReadMoveRequest, ReadsFourIntegersOrRefusesANonMap) {
    EXPECT_EQ(readMoveRequest(GetParam().arguments), GetParam().expected);
}

// An empty map is still a request, with four zeros, whereas a list, null or text gives none. Wrong
// types are neither rounded nor parsed: x of 10.5 reads 0, not 10, and width "400" reads 0, while
// height 9 beside them survives. The int64 y of -20 keeps its sign when narrowed.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ReadMoveRequest,
    testing::Values(
        MoveCase{"allKeys",
                 map({{"x", std::int32_t{10}}, {"y", std::int64_t{-20}}, {"width", std::int32_t{400}}, {"height", std::int32_t{700}}}),
                 MoveRequest{10, -20, 400, 700}},
        MoveCase{"missingAndWrongTypesReadZero", map({{"x", 10.5}, {"width", "400"}, {"height", std::int32_t{9}}}),
                 MoveRequest{0, 0, 0, 9}},
        MoveCase{"emptyMap", map({}), MoveRequest{0, 0, 0, 0}},
        MoveCase{"list", EncodableValue(EncodableList{}), std::nullopt},
        MoveCase{"null", EncodableValue(), std::nullopt},
        MoveCase{"text", EncodableValue("x=1"), std::nullopt}),
    [](const auto& info) { return info.param.name; });

// The reader takes the bare value here, not a map with a named field.
TEST(ReadAcceptsActivation, AnythingButTrueIsFalse) {
    EXPECT_TRUE(readAcceptsActivation(EncodableValue(true)));
    EXPECT_FALSE(readAcceptsActivation(EncodableValue(false)));
    EXPECT_FALSE(readAcceptsActivation(EncodableValue(std::int32_t{1})));
    EXPECT_FALSE(readAcceptsActivation(EncodableValue("true")));
    EXPECT_FALSE(readAcceptsActivation(EncodableValue()));
}

// The vector comparison is order-sensitive, so rectangles must come out in the order of the list
// items.
struct RegionsCase {
    std::string name;
    EncodableValue arguments;
    std::vector<HostRect> expected;
};

class ReadClickableRegions : public testing::TestWithParam<RegionsCase> {};

TEST_P(ReadClickableRegions, TurnsMapsIntoRectanglesAndSkipsTheRest) {
    EXPECT_EQ(readClickableRegions(GetParam().arguments), GetParam().expected);
}

constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

// Width and height become far edges: x 100 with w 56 ends at 156, and y 20 with h 400 ends at 420.
// In "nonMapItemsSkipped" the map lacks y and has a double h, so both read 0 and the rectangle 1,0
// to 3,0 is kept although it has no height. In "farEdgeSaturates" 10 plus the largest int32 does
// not fit, so the edge stops at that maximum instead of wrapping to a negative one.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ReadClickableRegions,
    testing::Values(
        RegionsCase{"orbThenPanel",
                    EncodableValue(EncodableList{
                        map({{"x", std::int32_t{100}}, {"y", std::int32_t{100}}, {"w", std::int32_t{56}}, {"h", std::int32_t{56}}}),
                        map({{"x", std::int64_t{10}}, {"y", std::int32_t{20}}, {"w", std::int32_t{300}}, {"h", std::int32_t{400}}})}),
                    {HostRect{100, 100, 156, 156}, HostRect{10, 20, 310, 420}}},
        RegionsCase{"nonMapItemsSkipped",
                    EncodableValue(EncodableList{EncodableValue(std::int32_t{5}), EncodableValue("x"),
                                                 map({{"x", std::int32_t{1}}, {"w", std::int32_t{2}}, {"h", 3.0}})}),
                    {HostRect{1, 0, 3, 0}}},
        RegionsCase{"farEdgeSaturates",
                    EncodableValue(EncodableList{map({{"x", std::int32_t{10}}, {"y", std::int32_t{0}}, {"w", kMax32}, {"h", std::int32_t{5}}})}),
                    {HostRect{10, 0, kMax32, 5}}},
        RegionsCase{"emptyList", EncodableValue(EncodableList{}), {}},
        RegionsCase{"mapIsNoList", map({{"x", std::int32_t{1}}}), {}},
        RegionsCase{"null", EncodableValue(), {}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quillon::host
