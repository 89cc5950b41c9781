/*
 * Checks how method calls and their replies are laid out as bytes and read back. A call is two
 * message-codec values in a row, the name and then the argument; a reply is an envelope byte
 * followed by values, or no bytes at all for a method that is not implemented. Exact-byte tests
 * come first, then round trips, then two tables of broken input that share one row type. The
 * tables expect different outcomes: a bad call gives a failed result with an error text, while a
 * bad envelope still gives a reply, of the error kind.
 */
#include "engine/core/standard_codec.h"

#include "tests/engine/core/codec_bytes.h"

#include <gtest/gtest.h>

namespace quillon::engine {
namespace {

using test::bytes;
using test::operator+;
using test::f64;
using test::hex;
using test::zeros;

// A call without an argument still writes one: the empty value becomes the null byte 0 at the end.
// The decoder relies on it, as the ArgumentMissing row below shows.
TEST(MethodCodecWire, CallIsNameThenArgument) {
    EXPECT_EQ(StandardMethodCodec::encodeMethodCall({"ping", {}}),
              bytes({7, 4, 'p', 'i', 'n', 'g', 0}));
    EXPECT_EQ(StandardMethodCodec::encodeMethodCall({"m", EncodableMap{{"x", std::int32_t{1}}}}),
              bytes({7, 1, 'm', 13, 1, 7, 1, 'x', 3, 1, 0, 0, 0}));
}

// The argument's padding counts from the first byte of the call, not of the argument.
TEST(MethodCodecWire, ArgumentAlignmentCountsFromTheStartOfTheCall) {
    // The bytes 7, 1, 'f', 6 fill offsets 0 to 3, so four zeros bring the double to offset 8.
    // Encoding the argument as a message of its own and appending it would put seven zeros there.
    const ByteList wire = StandardMethodCodec::encodeMethodCall({"f", 1.0});
    EXPECT_EQ(wire, bytes({7, 1, 'f', 6}) + zeros(4) + f64(1.0)) << hex(wire);
    const auto call = StandardMethodCodec::decodeMethodCall(wire);
    ASSERT_TRUE(call) << call.error;
    EXPECT_EQ(call.value->method, "f");
    EXPECT_EQ(call.value->arguments, EncodableValue(1.0));
}

// Byte 0 opens a success and is followed by one value; byte 1 opens an error and is followed by
// code, message and details. Parts left out are written as null, so "bad" alone ends in 0, 0. The
// envelope byte counts for alignment too: 0 and 6 fill offsets 0 and 1, which leaves six zeros
// before the 0.5.
TEST(MethodCodecWire, Envelopes) {
    EXPECT_EQ(StandardMethodCodec::encodeSuccessEnvelope(), bytes({0, 0}));
    EXPECT_EQ(StandardMethodCodec::encodeSuccessEnvelope(std::int32_t{3}), bytes({0, 3, 3, 0, 0, 0}));
    EXPECT_EQ(StandardMethodCodec::encodeSuccessEnvelope(0.5), bytes({0, 6}) + zeros(6) + f64(0.5));
    EXPECT_EQ(StandardMethodCodec::encodeErrorEnvelope("bad"), bytes({1, 7, 3, 'b', 'a', 'd', 0, 0}));
    EXPECT_EQ(StandardMethodCodec::encodeErrorEnvelope("e", "m", ByteList{9}),
              bytes({1, 7, 1, 'e', 7, 1, 'm', 8, 1, 9}));
}

TEST(MethodCodecDecode, CallRoundTrips) {
    // The float64 sits inside the map, so its padding depends on the lengths of the method name
    // and of whatever is written before it. Both directions have to count from the start of the
    // call for it to survive.
    const MethodCall sent{"replaceSelection",
                          EncodableMap{{"text", "x"}, {"hwnd", "1234"}, {"ratio", 1.25}}};
    const auto call = StandardMethodCodec::decodeMethodCall(StandardMethodCodec::encodeMethodCall(sent));
    ASSERT_TRUE(call) << call.error;
    EXPECT_EQ(call.value->method, sent.method);
    EXPECT_EQ(call.value->arguments, sent.arguments);
}

TEST(MethodCodecDecode, EnvelopesRoundTrip) {
    const MethodReply success = StandardMethodCodec::decodeEnvelope(
        StandardMethodCodec::encodeSuccessEnvelope(EncodableList{"a", 2.5}));
    EXPECT_EQ(success.kind, MethodReply::Kind::success);
    EXPECT_EQ(success.value, EncodableValue(EncodableList{"a", 2.5}));

    // A missing message travels as null and comes back as an empty optional, with the details
    // after it still read from the right place.
    const MethodReply withNullMessage = StandardMethodCodec::decodeEnvelope(
        StandardMethodCodec::encodeErrorEnvelope("paste_required", std::nullopt,
                                                 EncodableMap{{"method", "clipboard"}}));
    EXPECT_EQ(withNullMessage.kind, MethodReply::Kind::error);
    EXPECT_EQ(withNullMessage.code, "paste_required");
    EXPECT_FALSE(withNullMessage.message.has_value());
    EXPECT_EQ(withNullMessage.details, EncodableValue(EncodableMap{{"method", "clipboard"}}));

    const MethodReply withMessage = StandardMethodCodec::decodeEnvelope(
        StandardMethodCodec::encodeErrorEnvelope("no_selection", std::string()));
    ASSERT_TRUE(withMessage.message.has_value());
    EXPECT_EQ(*withMessage.message, "");  // an empty message is not a missing one
}

// Zero bytes have a meaning of their own here, so an empty reply is not a decode error. An empty
// call, by contrast, fails in the table below.
TEST(MethodCodecDecode, EmptyReplyIsNotImplemented) {
    EXPECT_EQ(StandardMethodCodec::decodeEnvelope({}).kind, MethodReply::Kind::notImplemented);
}

// Used by both tables: the bytes to decode and a piece of the error text they must lead to.
struct BadCall {
    const char* name;
    ByteList wire;
    const char* reason;
};

void PrintTo(const BadCall& c, std::ostream* out) { *out << c.name; }

class MethodCodecBadCall : public ::testing::TestWithParam<BadCall> {};

TEST_P(MethodCodecBadCall, DoesNotDecode) {
    const auto call = StandardMethodCodec::decodeMethodCall(GetParam().wire);
    // The method name is read only when this assertion fails, that is, when the call did decode.
    ASSERT_FALSE(call) << "decoded method " << call.value->method;
    EXPECT_NE(call.error.find(GetParam().reason), std::string::npos) << call.error;
}

// NameIsInt and NameIsNull are two complete values each, so the type of the name is the one thing
// left to refuse. NameIsBytes shows that a byte list does not pass for a string even when it holds
// text. Errors from inside a value, such as "string of 9", come through with their own wording.
INSTANTIATE_TEST_SUITE_P(
    Table, MethodCodecBadCall,
    ::testing::Values(BadCall{"Empty", {}, "end of message"},
                      BadCall{"NameIsInt", bytes({3, 1, 0, 0, 0, 0}), "not a string"},
                      BadCall{"NameIsNull", bytes({0, 0}), "not a string"},
                      BadCall{"NameIsBytes", bytes({8, 1, 'a', 0}), "not a string"},
                      BadCall{"ArgumentMissing", bytes({7, 1, 'a'}), "end of message"},
                      BadCall{"TrailingAfterArgument", bytes({7, 1, 'a', 0, 0}), "trailing"},
                      BadCall{"NameTruncated", bytes({7, 9, 'a'}), "string of 9"},
                      BadCall{"ArgumentUnknownType", bytes({7, 1, 'a', 5}), "unknown type byte 5"}),
    [](const auto& info) { return std::string(info.param.name); });

class MethodCodecBadEnvelope : public ::testing::TestWithParam<BadCall> {};

// The caller gets a reply whatever the bytes hold, so a decoding failure has to be told from an
// error sent by the other side through kDecodeErrorCode, with the reason placed in the message.
TEST_P(MethodCodecBadEnvelope, IsADecodeError) {
    const MethodReply reply = StandardMethodCodec::decodeEnvelope(GetParam().wire);
    ASSERT_EQ(reply.kind, MethodReply::Kind::error);
    EXPECT_EQ(reply.code, kDecodeErrorCode);
    ASSERT_TRUE(reply.message.has_value());
    EXPECT_NE(reply.message->find(GetParam().reason), std::string::npos) << *reply.message;
}

// The rows break the envelope one part at a time. MessageNotString puts true where a string or
// null belongs, and SuccessTrailing is a complete null success with one byte too many.
INSTANTIATE_TEST_SUITE_P(
    Table, MethodCodecBadEnvelope,
    ::testing::Values(BadCall{"UnknownTag", bytes({2, 0}), "unknown envelope byte 2"},
                      BadCall{"SuccessWithoutValue", bytes({0}), "end of message"},
                      BadCall{"SuccessTrailing", bytes({0, 0, 0}), "trailing"},
                      BadCall{"CodeNotString", bytes({1, 3, 1, 0, 0, 0, 0, 0}), "code is not a string"},
                      BadCall{"MessageNotString", bytes({1, 7, 1, 'e', 1, 0}), "message is neither"},
                      BadCall{"DetailsMissing", bytes({1, 7, 1, 'e', 0}), "end of message"},
                      BadCall{"ErrorTrailing", bytes({1, 7, 1, 'e', 0, 0, 0}), "trailing"},
                      BadCall{"HugeDetails", bytes({1, 7, 1, 'e', 0, 8, 255, 0xff, 0xff, 0xff, 0xff}),
                              "uint8 list of 4294967295"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillon::engine
