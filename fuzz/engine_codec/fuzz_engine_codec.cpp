// Feeds arbitrary bytes to the three decoders a peer's message can reach: a plain value, a
// method call and a reply envelope. A decode may fail, but never crash, hang or allocate from
// a claimed size; whatever decodes must encode and decode again to an equal value.
#include "engine/core/standard_codec.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <span>

namespace {

using namespace quillon::engine;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz_engine_codec: %s\n", what);
    std::abort();
}

// The wire keeps no int64 that fits int32, so the first decode may hold int64s that come back
// as int32s; map keys that collide that way keep their first value, as the decoder does.
EncodableValue onWire(const EncodableValue& value) {
    if (const auto* wide = value.getIf<std::int64_t>()) {
        if (*wide >= std::numeric_limits<std::int32_t>::min() &&
            *wide <= std::numeric_limits<std::int32_t>::max()) {
            return static_cast<std::int32_t>(*wide);
        }
        return value;
    }
    if (const auto* list = value.getIf<EncodableList>()) {
        EncodableList out;
        out.reserve(list->size());
        for (const auto& item : *list) {
            out.push_back(onWire(item));
        }
        return out;
    }
    if (const auto* map = value.getIf<EncodableMap>()) {
        EncodableMap out;
        for (const auto& [key, item] : *map) {
            out.emplace(onWire(key), onWire(item));
        }
        return out;
    }
    return value;
}

void checkValue(const EncodableValue& first) {
    const ByteList wire = StandardMessageCodec::encode(first);
    const auto second = StandardMessageCodec::decode(wire);
    if (!second) {
        fail("a decoded value re-encoded to bytes that do not decode");
    }
    if (!(*second.value == onWire(first))) {
        fail("a decoded value changed in a round trip");
    }
    const auto third = StandardMessageCodec::decode(StandardMessageCodec::encode(*second.value));
    if (!third || !(*third.value == *second.value)) {
        fail("a round trip is not stable");
    }
}

void checkCall(const MethodCall& first) {
    const auto second =
        StandardMethodCodec::decodeMethodCall(StandardMethodCodec::encodeMethodCall(first));
    if (!second) {
        fail("a decoded method call re-encoded to bytes that do not decode");
    }
    if (second.value->method != first.method || !(second.value->arguments == onWire(first.arguments))) {
        fail("a decoded method call changed in a round trip");
    }
}

void checkReply(const MethodReply& first) {
    switch (first.kind) {
    case MethodReply::Kind::notImplemented:
        return;
    case MethodReply::Kind::success: {
        const MethodReply second =
            StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeSuccessEnvelope(first.value));
        if (!second.ok() || !(second.value == onWire(first.value))) {
            fail("a success envelope changed in a round trip");
        }
        return;
    }
    case MethodReply::Kind::error: {
        const MethodReply second = StandardMethodCodec::decodeEnvelope(
            StandardMethodCodec::encodeErrorEnvelope(first.code, first.message, first.details));
        if (second.kind != MethodReply::Kind::error || second.code != first.code ||
            second.message != first.message || !(second.details == onWire(first.details))) {
            fail("an error envelope changed in a round trip");
        }
        return;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);

    const auto value = StandardMessageCodec::decode(bytes);
    if (value) {
        checkValue(*value.value);
    } else if (value.error.empty()) {
        fail("a failed decode gave no reason");
    }

    const auto call = StandardMethodCodec::decodeMethodCall(bytes);
    if (call) {
        checkCall(*call.value);
    } else if (call.error.empty()) {
        fail("a failed method-call decode gave no reason");
    }

    const MethodReply reply = StandardMethodCodec::decodeEnvelope(bytes);
    if (size == 0 && reply.kind != MethodReply::Kind::notImplemented) {
        fail("an empty reply is not \"not implemented\"");
    }
    checkReply(reply);
    return 0;
}
