/*
 * Checks the standard message codec's byte format in both directions. One table pairs values with
 * their exact wire bytes and is run through encode and then, separately, through decode.
 * Round-trip tests cover values checked by comparison instead of spelled-out bytes, and
 * hand-written messages cover input that decode accepts but encode would write differently. A
 * second table holds broken messages, each of which must fail with a known piece of error text.
 * The tests share no state, so a changed type byte, size form or padding rule shows up in the rows
 * that use it.
 */
#include "engine/core/standard_codec.h"

#include "tests/engine/core/codec_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillon::engine {
namespace {

using test::bytes;
using test::operator+;
using test::f64;
using test::hex;
using test::repeated;
using test::text;
using test::zeros;

// One value and the whole message it stands for. Both tests of the suite read the same row, so a
// row has to hold for encoding and for decoding, apart from a small int64, which comes back
// narrowed.
struct WireCase {
    const char* name;
    EncodableValue value;
    ByteList wire;
};

// GoogleTest finds this overload through the argument's namespace and prints the row's name where
// it would otherwise dump the raw bytes of the struct.
void PrintTo(const WireCase& c, std::ostream* out) { *out << c.name; }

// Each wire is a type byte followed by its payload, with numbers in little-endian order. Sizes up
// to 253 take one byte; 254 announces a uint16 and 255 a uint32, so 65536 is written as 255, 0, 0,
// 1, 0. The int64 rows sit on both sides of the int32 range: the minimum of int32 still shrinks to
// type 3, while 0x80000000, one above the maximum, needs type 4 and eight bytes.
std::vector<WireCase> wireCases() {
    // These two lengths straddle the one-byte limit: 253 is written as itself, while 254 is
    // already the uint16 marker and so has to be written as 254, 254, 0.
    const std::string s253(253, 'a');
    const std::string s254(254, 'b');
    // Padding depends on where the payload falls in the message. In Float64InListAtOffsetTwo the
    // bytes 12, 1, 6 fill offsets 0 to 2, so five zeros bring the double to offset 8; a lone
    // float64 needs seven. A typed list pads after its size, even with no elements: 9, 0 is
    // followed by two zeros to reach offset 4. In MapKeysInValueOrder the literal names "a" first,
    // yet the int32 key is written first, because the map orders its keys itself.
    return {
        {"Null", EncodableValue(), bytes({0})},
        {"True", true, bytes({1})},
        {"False", false, bytes({2})},
        {"Int32Zero", std::int32_t{0}, bytes({3, 0, 0, 0, 0})},
        {"Int32Negative", std::int32_t{-2}, bytes({3, 0xfe, 0xff, 0xff, 0xff})},
        {"Int32LittleEndian", std::int32_t{0x12345678}, bytes({3, 0x78, 0x56, 0x34, 0x12})},
        {"Int64SmallIsWrittenAsInt32", std::int64_t{5}, bytes({3, 5, 0, 0, 0})},
        {"Int64AtInt32MinIsInt32", std::int64_t{std::numeric_limits<std::int32_t>::min()},
         bytes({3, 0, 0, 0, 0x80})},
        {"Int64AboveInt32Max", std::int64_t{0x80000000LL},
         bytes({4, 0, 0, 0, 0x80, 0, 0, 0, 0})},
        {"Int64BelowInt32Min", std::int64_t{-0x80000001LL},
         bytes({4, 0xff, 0xff, 0xff, 0x7f, 0xff, 0xff, 0xff, 0xff})},
        {"Float64PaddedToEight", 1.0, bytes({6}) + zeros(7) + f64(1.0)},
        {"StringEmpty", std::string(), bytes({7, 0})},
        {"StringUtf8", "h\xc3\xa9llo", bytes({7, 6, 'h', 0xc3, 0xa9, 'l', 'l', 'o'})},
        {"StringSize253InOneByte", s253, bytes({7, 253}) + text(s253)},
        {"StringSize254TakesUint16", s254, bytes({7, 254, 254, 0}) + text(s254)},
        {"BytesSize65535TakesUint16", ByteList(65535, 7),
         bytes({8, 254, 0xff, 0xff}) + repeated(65535, 7)},
        {"BytesSize65536TakesUint32", ByteList(65536, 9),
         bytes({8, 255, 0, 0, 1, 0}) + repeated(65536, 9)},
        {"Uint8List", ByteList{1, 2, 0xff}, bytes({8, 3, 1, 2, 0xff})},
        {"Int32ListPaddedToFour", std::vector<std::int32_t>{1, -1},
         bytes({9, 2, 0, 0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff})},
        {"Int32ListEmptyStillPadded", std::vector<std::int32_t>{}, bytes({9, 0, 0, 0})},
        {"Int64ListPaddedToEight", std::vector<std::int64_t>{-1},
         bytes({10, 1}) + zeros(6) + repeated(8, 0xff)},
        {"Float64ListPaddedToEight", std::vector<double>{0.5, 2.0},
         bytes({11, 2}) + zeros(6) + f64(0.5) + f64(2.0)},
        {"Float32ListPaddedToFour", std::vector<float>{1.0f},
         bytes({14, 1, 0, 0, 0, 0, 0x80, 0x3f})},
        {"ListEmpty", EncodableList{}, bytes({12, 0})},
        {"ListMixed", EncodableList{std::int32_t{1}, "a", EncodableValue()},
         bytes({12, 3, 3, 1, 0, 0, 0, 7, 1, 'a', 0})},
        {"MapKeysInValueOrder", EncodableMap{{"a", std::int32_t{1}}, {std::int32_t{2}, true}},
         bytes({13, 2, 3, 2, 0, 0, 0, 1, 7, 1, 'a', 3, 1, 0, 0, 0})},
        {"MapWithListKey", EncodableMap{{EncodableList{std::int32_t{1}}, EncodableValue()}},
         bytes({13, 1, 12, 1, 3, 1, 0, 0, 0, 0})},
        // Alignment counts from the start of the whole message, not of the nested value.
        {"Float64InListAtOffsetTwo", EncodableList{1.5}, bytes({12, 1, 6}) + zeros(5) + f64(1.5)},
        {"Float64InListAtOffsetThree", EncodableList{true, 2.0},
         bytes({12, 2, 1, 6}) + zeros(4) + f64(2.0)},
        {"Float64InNestedListAtOffsetFour", EncodableList{EncodableList{2.5}},
         bytes({12, 1, 12, 1, 6}) + zeros(3) + f64(2.5)},
        {"Float64AlreadyAlignedNeedsNoPadding", EncodableList{"abc", 3.0},
         bytes({12, 2, 7, 3, 'a', 'b', 'c', 6}) + f64(3.0)},
        {"Float64AsMapValue", EncodableMap{{"k", 1.0}},
         bytes({13, 1, 7, 1, 'k', 6, 0, 0}) + f64(1.0)},
        {"Int32ListNestedAtOddOffset", EncodableList{"", std::vector<std::int32_t>{7}},
         bytes({12, 2, 7, 0, 9, 1, 0, 0, 7, 0, 0, 0})},
        {"Float32ListNestedAlreadyAligned", EncodableList{std::vector<float>{}},
         bytes({12, 1, 14, 0})},
        {"Float32ListNestedPadded", EncodableList{EncodableList{std::vector<float>{0.5f}}},
         bytes({12, 1, 12, 1, 14, 1, 0, 0, 0, 0, 0, 0x3f})},
        {"Float64ListNestedAfterTwoValues", EncodableList{false, false, std::vector<double>{1.0}},
         bytes({12, 3, 2, 2, 11, 1, 0, 0}) + f64(1.0)},
        {"MapOfMaps",
         EncodableMap{{"m", EncodableMap{{EncodableValue(), std::vector<std::int64_t>{}}}}},
         bytes({13, 1, 7, 1, 'm', 13, 1, 0, 10, 0, 0, 0, 0, 0, 0, 0})},
    };
}

class MessageCodecWire : public ::testing::TestWithParam<WireCase> {};

TEST_P(MessageCodecWire, EncodesToExactBytes) {
    const auto& c = GetParam();
    // GoogleTest cuts its own print of a long container short, so both sides are added to the
    // failure text through hex.
    const ByteList encoded = StandardMessageCodec::encode(c.value);
    EXPECT_EQ(encoded, c.wire) << "got      " << hex(encoded) << "\nexpected " << hex(c.wire);
}

TEST_P(MessageCodecWire, DecodesExactBytesBack) {
    const auto& c = GetParam();
    const auto decoded = StandardMessageCodec::decode(c.wire);
    // A fatal check, because the value is dereferenced below and exists only after a successful
    // decode.
    ASSERT_TRUE(decoded) << decoded.error;
    EncodableValue expected = c.value;
    // The wire keeps no int64 that fits int32: it comes back as int32.
    if (const auto* wide = c.value.getIf<std::int64_t>();
        wide && *wide >= std::numeric_limits<std::int32_t>::min() &&
        *wide <= std::numeric_limits<std::int32_t>::max()) {
        // The expectation has to change type as well as keep the number, since int32 and int64
        // values of the same number are different values. Int64 5 is expected back as int32 5,
        // while 0x80000000 lies outside the range and stays int64.
        expected = static_cast<std::int32_t>(*wide);
    }
    EXPECT_EQ(*decoded.value, expected);
}

// The row's name becomes the test's suffix, so it must be unique in the table and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, MessageCodecWire, ::testing::ValuesIn(wireCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Sends each value through encode, decode and encode again. Comparing values needs EncodableValue
// to treat a NaN as equal to itself, which a plain double does not. Comparing the two wires
// catches a lost sign of zero or changed NaN bits even where the value comparison would not tell
// them apart.
TEST(MessageCodecRoundTrip, KeepsEveryKindApartAndEveryBit) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Keys that look alike, such as true, int32 1, 1.0, "1" and a byte list holding 1, must stay
    // separate entries. The int64 key is 1 << 40, far outside int32, so it keeps its type on the
    // way back.
    EncodableMap anyKeys{
        {EncodableValue(), "null key"},
        {true, "bool key"},
        {std::int32_t{1}, "int32 key"},
        {std::int64_t{1} << 40, "int64 key"},
        {1.0, "float64 key"},
        {"1", "string key"},
        {ByteList{1}, "bytes key"},
        {EncodableList{std::int32_t{1}}, "list key"},
        {EncodableMap{{"k", "v"}}, "map key"},
        {nan, "NaN key"},
    };
    // An int64 in this list has to lie outside the int32 range, or it would come back as int32 and
    // fail the comparison. The 70000-character string is longer than 65535 and so takes the uint32
    // size form.
    const std::vector<EncodableValue> values{
        EncodableValue(),
        std::int32_t{std::numeric_limits<std::int32_t>::max()},
        std::int64_t{std::numeric_limits<std::int64_t>::min()},
        std::int64_t{std::numeric_limits<std::int64_t>::max()},
        -0.0,
        nan,
        -inf,
        std::numeric_limits<double>::denorm_min(),
        std::string(70000, 'x'),
        ByteList{},
        std::vector<std::int32_t>{std::numeric_limits<std::int32_t>::min(), 0, 1},
        std::vector<std::int64_t>{std::numeric_limits<std::int64_t>::max()},
        std::vector<double>{nan, -0.0, inf},
        std::vector<float>{std::numeric_limits<float>::quiet_NaN(), -0.0f, 3.25f},
        EncodableList{EncodableList{}, EncodableMap{}, "x", 1.25, EncodableList{2.5}},
        EncodableValue(anyKeys),
        EncodableList{std::int32_t{1}, EncodableMap{{"pcm", ByteList(1001, 3)}, {"rate", 16000}}},
    };
    for (const auto& value : values) {
        // Adds the current value to each failure inside the loop, which would otherwise not say
        // which entry it belongs to.
        SCOPED_TRACE(::testing::PrintToString(value));
        const ByteList wire = StandardMessageCodec::encode(value);
        const auto decoded = StandardMessageCodec::decode(wire);
        ASSERT_TRUE(decoded) << decoded.error;
        EXPECT_EQ(*decoded.value, value);
        EXPECT_EQ(StandardMessageCodec::encode(*decoded.value), wire);
    }
}

// Holds the accepting side of the nesting limit: kMaxNestingDepth itself is allowed. The malformed
// table holds the other side with kMaxNestingDepth + 1 levels, so moving the limit by one breaks
// one of the two.
TEST(MessageCodecRoundTrip, NestingUpToTheCapDecodes) {
    const ByteList wire = StandardMessageCodec::encode(test::nestedLists(kMaxNestingDepth));
    const auto decoded = StandardMessageCodec::decode(wire);
    ASSERT_TRUE(decoded) << decoded.error;
    EXPECT_EQ(*decoded.value, test::nestedLists(kMaxNestingDepth));
}

// Narrowing is the encoder's doing alone; the decoder follows the type byte. Encoding this result
// again would give 3, 5, 0, 0, 0, so a decoded message need not encode back to the same bytes.
TEST(MessageCodecDecode, Int64OnTheWireStaysInt64EvenWhenSmall) {
    const auto decoded = StandardMessageCodec::decode(bytes({4, 5, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(decoded) << decoded.error;
    EXPECT_EQ(*decoded.value, EncodableValue(std::int64_t{5}));
}

// The bytes 12, 1, 6 end at offset 2, the five nines fill offsets 3 to 7 and the double starts at
// 8. The decoder gets past the padding by position and does not require zeros.
TEST(MessageCodecDecode, PaddingBytesAreSkippedWhateverTheyHold) {
    const auto decoded =
        StandardMessageCodec::decode(bytes({12, 1, 6, 9, 9, 9, 9, 9}) + f64(1.5));
    ASSERT_TRUE(decoded) << decoded.error;
    EXPECT_EQ(*decoded.value, EncodableValue(EncodableList{1.5}));
}

// Both entries go out with the key bytes 3, 7, 0, 0, 0, so the message carries the same key twice.
// Decoding does not fail on this: the later entry is dropped and the map comes back with one entry
// instead of two.
TEST(MessageCodecDecode, RepeatedMapKeyKeepsTheFirstValue) {
    // An int32 key and an int64 key holding the same number share one encoding.
    const EncodableMap twoKeys{{std::int32_t{7}, "int32"}, {std::int64_t{7}, "int64"}};
    const auto decoded = StandardMessageCodec::decode(StandardMessageCodec::encode(twoKeys));
    ASSERT_TRUE(decoded) << decoded.error;
    EXPECT_EQ(*decoded.value, EncodableValue(EncodableMap{{std::int32_t{7}, "int32"}}));
}

// The size 2 is spelled here as 255 and a uint32, where the encoder would write the single byte 2.
// Readers take the longer form as well.
TEST(MessageCodecDecode, NonCanonicalSizesAreAccepted) {
    const auto decoded = StandardMessageCodec::decode(bytes({7, 255, 2, 0, 0, 0, 'o', 'k'}));
    ASSERT_TRUE(decoded) << decoded.error;
    EXPECT_EQ(*decoded.value, EncodableValue("ok"));
}

// A message that must not decode. The reason is matched as a substring, so it only needs the part
// of the error that tells this failure from others.
struct MalformedCase {
    const char* name;
    ByteList wire;
    const char* reason;  // a piece of the expected error text
};

void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }

// Writes a list of one element per level and a null at the core: depth 2 gives 12, 1, 12, 1, 0,
// and depth 0 is just the null. Building the bytes directly makes depths possible that the encoder
// never has to walk.
ByteList nestedListBytes(int depth) {
    ByteList out;
    for (int i = 0; i < depth; ++i) {
        out.insert(out.end(), {12, 1});
    }
    out.push_back(0);
    return out;
}

// Each level is a map of one entry with a null key, and the next level is its value. Depth 2 gives
// 13, 1, 0, 13, 1, 0, 0, where the last byte is the innermost value.
ByteList nestedMapBytes(int depth) {
    ByteList out;
    for (int i = 0; i < depth; ++i) {
        out.insert(out.end(), {13, 1, 0});
    }
    out.push_back(0);
    return out;
}

// Several rows claim up to 4294967295 elements in a handful of bytes; a decoder that allocated by
// the claimed size before measuring what is left would ask for gigabytes. HugeFloat32List claims
// 0x40000000 elements, and times four bytes that is 2^32, which wraps to 0 in 32-bit arithmetic
// and would then appear to fit.
std::vector<MalformedCase> malformedCases() {
    // The expected text also fixes which check fails. MapMissingValue has one byte left for a pair
    // that needs at least two, so the map's own count is refused. MapValueTruncated has three
    // bytes left, enough for that count, and fails later inside its int32.
    return {
        {"Empty", {}, "end of message"},
        {"TruncatedInt32", bytes({3, 1, 2}), "end of message"},
        {"TruncatedInt64", bytes({4, 1, 2, 3, 4, 5, 6, 7}), "end of message"},
        {"Float64MissingPadding", bytes({6, 0, 0}), "alignment"},
        {"Float64MissingPayload", bytes({6}) + zeros(7) + bytes({1, 2}), "end of message"},
        {"StringMissingSize", bytes({7}), "end of message"},
        {"StringTruncatedUint16Size", bytes({7, 254, 1}), "end of message"},
        {"StringTruncatedUint32Size", bytes({7, 255, 1, 2, 3}), "end of message"},
        {"StringShorterThanSize", bytes({7, 5, 'a', 'b'}), "string of 5"},
        {"HugeString", bytes({7, 255, 0xff, 0xff, 0xff, 0xff, 'a'}), "string of 4294967295"},
        {"HugeByteListInTenBytes", bytes({8, 255, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0}),
         "uint8 list of 4294967295"},
        {"HugeInt32List", bytes({9, 255, 0xff, 0xff, 0xff, 0xff, 0, 0, 1, 2, 3, 4}), "int32 list"},
        {"HugeInt64List", bytes({10, 255, 0xff, 0xff, 0xff, 0xff, 0, 0}) + zeros(8), "int64 list"},
        {"HugeFloat64List", bytes({11, 254, 0xff, 0xff}) + zeros(12), "float64 list"},
        {"HugeFloat32List", bytes({14, 255, 0, 0, 0, 0x40}) + zeros(2), "float32 list"},
        {"Int32ListOneElementShort", bytes({9, 2, 0, 0, 1, 0, 0, 0}), "int32 list of 2"},
        {"Int32ListTruncatedPadding", bytes({9, 1, 0}), "alignment"},
        {"HugeListInTenBytes", bytes({12, 255, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0}), "list of"},
        {"HugeMap", bytes({13, 255, 0xff, 0xff, 0xff, 0x7f, 0, 0, 0, 0}), "map of"},
        {"ListMissingElement", bytes({12, 2, 0}), "list of 2"},
        {"MapMissingValue", bytes({13, 1, 0}), "map of 1"},
        {"MapValueTruncated", bytes({13, 1, 0, 3, 1}), "end of message"},
        {"UnknownType5", bytes({5, 0, 0, 0, 0}), "unknown type byte 5"},
        {"UnknownType15", bytes({15}), "unknown type byte 15"},
        {"UnknownType255", bytes({255}), "unknown type byte 255"},
        {"UnknownTypeNested", bytes({12, 2, 0, 200}), "unknown type byte 200 at offset 3"},
        {"TrailingByte", bytes({0, 0}), "1 trailing byte"},
        {"TrailingAfterInt32", bytes({3, 1, 0, 0, 0, 9}), "trailing"},
        {"ListsDeeperThanCap", nestedListBytes(kMaxNestingDepth + 1), "nesting deeper"},
        {"MapsDeeperThanCap", nestedMapBytes(kMaxNestingDepth + 1), "nesting deeper"},
        {"FarTooDeepFailsWithoutRecursingThrough", nestedListBytes(100000), "nesting deeper"},
    };
}

class MessageCodecMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MessageCodecMalformed, FailsWithReason) {
    const auto& c = GetParam();
    const auto decoded = StandardMessageCodec::decode(c.wire);
    // The streamed text is evaluated only if the assertion fails, which is when decoding succeeded
    // and there is a value to print.
    ASSERT_FALSE(decoded) << "decoded " << ::testing::PrintToString(*decoded.value);
    EXPECT_NE(decoded.error.find(c.reason), std::string::npos) << decoded.error;
}

INSTANTIATE_TEST_SUITE_P(Table, MessageCodecMalformed, ::testing::ValuesIn(malformedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillon::engine
