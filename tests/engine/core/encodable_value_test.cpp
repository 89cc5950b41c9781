/*
 * Checks how EncodableValue tells values apart, orders them, converts them and finds them in a
 * map. Kind is compared before content, so an int32 1 and an int64 1 are different values and can
 * be different keys of one EncodableMap. The cases build their values directly and share no state.
 */
#include "engine/core/encodable_value.h"

#include "tests/engine/core/codec_bytes.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillon::engine {
namespace {

TEST(EncodableValue, KindsStayApart) {
    EXPECT_TRUE(EncodableValue("text").is<std::string>());  // not the pointer-to-bool conversion
    EXPECT_NE(EncodableValue(std::int32_t{1}), EncodableValue(std::int64_t{1}));
    EXPECT_NE(EncodableValue(std::int32_t{1}), EncodableValue(1.0));
    EXPECT_NE(EncodableValue(ByteList{1}), EncodableValue(std::vector<std::int32_t>{1}));
    EXPECT_NE(EncodableValue(std::vector<double>{1.0}), EncodableValue(std::vector<float>{1.0f}));
    EXPECT_NE(EncodableValue(EncodableList{}), EncodableValue(EncodableMap{}));
    EXPECT_NE(EncodableValue(), EncodableValue(false));
}

TEST(EncodableValue, ToInt64AcceptsBothIntegerWidthsOnly) {
    std::int64_t out = 0;
    EXPECT_TRUE(EncodableValue(std::int32_t{-7}).toInt64(out));
    EXPECT_EQ(out, -7);
    EXPECT_TRUE(EncodableValue(std::int64_t{1} << 40).toInt64(out));
    EXPECT_EQ(out, std::int64_t{1} << 40);
    // 99 is a marker: a refused conversion must return false and leave the output as it was, even
    // for 2.0, which holds a whole number.
    out = 99;
    EXPECT_FALSE(EncodableValue(2.0).toInt64(out));
    EXPECT_FALSE(EncodableValue("2").toInt64(out));
    EXPECT_EQ(out, 99);
}

TEST(EncodableValue, FindKeyLooksUpStringKeysOfMapsOnly) {
    const EncodableValue map(EncodableMap{{"ok", true}, {std::int32_t{1}, "one"}});
    ASSERT_NE(findKey(map, "ok"), nullptr);
    EXPECT_EQ(*findKey(map, "ok"), EncodableValue(true));
    // The map has a key 1, but it is an int32. The string "1" must not match it, since keys are
    // compared without conversion.
    EXPECT_EQ(findKey(map, "1"), nullptr);
    EXPECT_EQ(findKey(EncodableValue(EncodableList{"ok"}), "ok"), nullptr);
    EXPECT_EQ(findKey(EncodableValue(), "ok"), nullptr);
}

// Floating-point values must order totally, or a NaN key would break the map it sits in.
TEST(EncodableValue, FloatingPointKeysOrderTotally) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EncodableMap map;
    // A built-in < finds NaN neither below nor above any number, so an ordered map would confuse
    // it with other keys. Here the second write must replace the first, which leaves four entries:
    // NaN, 0.0, -0.0 and the list.
    map[nan] = "first";
    map[nan] = "second";
    map[0.0] = "zero";
    map[-0.0] = "minus zero";
    map[EncodableValue(std::vector<double>{nan})] = "list";
    EXPECT_EQ(map.size(), 4u);
    EXPECT_EQ(map.at(nan), EncodableValue("second"));
    EXPECT_EQ(map.at(EncodableValue(std::vector<double>{nan})), EncodableValue("list"));
    EXPECT_EQ(EncodableValue(nan), EncodableValue(nan));
    EXPECT_NE(EncodableValue(0.0), EncodableValue(-0.0));
    EXPECT_LT(EncodableValue(-0.0), EncodableValue(0.0));
}

TEST(EncodableValue, OrdersByKindThenContent) {
    EXPECT_LT(EncodableValue(), EncodableValue(false));
    // The kind settles the order before the numbers are looked at, so 100 sorts below -100 here.
    EXPECT_LT(EncodableValue(std::int32_t{100}), EncodableValue(std::int64_t{-100}));
    EXPECT_LT(EncodableValue("a"), EncodableValue("b"));
    // A list that is the beginning of a longer one sorts first: {1} comes before {1, 0}.
    EXPECT_LT(EncodableValue(EncodableList{std::int32_t{1}}),
              EncodableValue(EncodableList{std::int32_t{1}, std::int32_t{0}}));
    EXPECT_LT(EncodableValue(EncodableMap{{"a", std::int32_t{1}}}),
              EncodableValue(EncodableMap{{"a", std::int32_t{2}}}));
    EXPECT_FALSE(EncodableValue("a") < EncodableValue("a"));
}

}  // namespace
}  // namespace quillon::engine
