// The standard message codec and the standard method codec.
//
// Message format, little-endian: one type byte, then the payload. 0 null, 1 true, 2 false,
// 3 int32, 4 int64, 6 float64 (padded to an 8-byte boundary counted from the start of the whole
// message), 7 string (size, then UTF-8), 8 uint8 list, 9 int32 list (pad 4), 10 int64 list
// (pad 8), 11 float64 list (pad 8), 12 list, 13 map, 14 float32 list (pad 4). Sizes 0..253 take
// one byte; 254 then a uint16; 255 then a uint32. Integers are written as int32 where they fit.
//
// Decoding never trusts the input: every size is checked against the bytes left, nesting depth
// is capped, unknown type bytes and trailing bytes are errors.
#pragma once

#include "engine/core/encodable_value.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillon::engine {

// The outcome of a decode: a value, or the reason it failed.
template <typename T>
struct Decoded {
    std::optional<T> value;
    std::string error;  // empty on success

    explicit operator bool() const { return value.has_value(); }
};

// Lists and maps nested deeper than this do not decode (the decoder recurses once per level).
inline constexpr int kMaxNestingDepth = 128;

// The error code of a reply that stands for a message that did not decode.
inline constexpr std::string_view kDecodeErrorCode = "decode_error";

class StandardMessageCodec {
public:
    static ByteList encode(const EncodableValue& value);
    static Decoded<EncodableValue> decode(std::span<const std::uint8_t> bytes);
};

struct MethodCall {
    std::string method;
    EncodableValue arguments;
};

// One reply of a method call as the caller sees it.
struct MethodReply {
    enum class Kind { success, error, notImplemented };
    Kind kind = Kind::notImplemented;
    EncodableValue value;                 // success
    std::string code;                     // error
    std::optional<std::string> message;   // error; absent when the peer sent null
    EncodableValue details;               // error

    static MethodReply success(EncodableValue value = {});
    static MethodReply failure(std::string code, std::optional<std::string> message = std::nullopt,
                               EncodableValue details = {});
    static MethodReply notImplemented();
    bool ok() const { return kind == Kind::success; }
};

// A call is the method name (a string value) followed by the argument; a success reply is 0x00
// then the value; an error reply is 0x01 then code (string), message (string or null) and
// details; an empty reply means "not implemented".
class StandardMethodCodec {
public:
    static ByteList encodeMethodCall(const MethodCall& call);
    static Decoded<MethodCall> decodeMethodCall(std::span<const std::uint8_t> bytes);

    static ByteList encodeSuccessEnvelope(const EncodableValue& value = {});
    static ByteList encodeErrorEnvelope(const std::string& code,
                                        const std::optional<std::string>& message = std::nullopt,
                                        const EncodableValue& details = {});
    // An empty span decodes as notImplemented; a reply that does not decode is an error reply
    // with code "decode_error" (never a crash).
    static MethodReply decodeEnvelope(std::span<const std::uint8_t> bytes);
};

}  // namespace quillon::engine
