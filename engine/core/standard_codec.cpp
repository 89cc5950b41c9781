/*
 * Turns EncodableValue trees into message bytes and back, and builds method calls and reply
 * envelopes on top of that. Encoding goes through Writer, which appends to one buffer and recurses
 * into lists and maps; decoding goes through Reader, which walks one span by offset. A failed read
 * returns false and leaves its reason in the Reader, and the public decoders turn that into a
 * Decoded without a value or, for envelopes, into an error MethodReply. Writer and Reader mirror
 * each other in size prefixes, padding and byte order, so a change to one needs the matching
 * change in the other.
 */
#include "engine/core/standard_codec.h"

#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace quillon::engine {

namespace {

// These numbers are the wire format: each encoded value starts with one of them, and both ends
// must agree on it. There is no enumerator for 5, so readValue rejects that byte as unknown.
enum TypeByte : std::uint8_t {
    kNull = 0,
    kTrue = 1,
    kFalse = 2,
    kInt32 = 3,
    kInt64 = 4,
    kFloat64 = 6,
    kString = 7,
    kUint8List = 8,
    kInt32List = 9,
    kInt64List = 10,
    kFloat64List = 11,
    kList = 12,
    kMap = 13,
    kFloat32List = 14,
};

// As the first byte of a size, these two announce a wider count behind them, which leaves 0 to 253
// for counts that fit in the byte itself.
constexpr std::uint8_t kSize16Marker = 254;
constexpr std::uint8_t kSize32Marker = 255;
constexpr std::uint8_t kEnvelopeSuccess = 0;
constexpr std::uint8_t kEnvelopeError = 1;

// Reverses the bytes through a local array, so it works for floating-point types as well as
// integers: 0x01020304 becomes 0x04030201. Writer and Reader call it only where the machine is not
// little-endian, as the wire is.
template <typename T>
T byteSwapped(T value) {
    std::uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (std::size_t i = 0; i < sizeof(T) / 2; ++i) {
        std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
    }
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

// Appends values to one buffer; alignment is counted from the start of that buffer, which is
// why a method call or an envelope is written by a single writer from its first byte.
class Writer {
public:
    explicit Writer(ByteList& out) : _out(out) {}

    void byte(std::uint8_t value) { _out.push_back(value); }

    // Uses the shortest of three forms: 253 is the single byte 253, 254 becomes the marker 254
    // followed by 254 as a uint16, and 65536 becomes the marker 255 followed by a uint32.
    void size(std::size_t count) {
        if (count < kSize16Marker) {
            byte(static_cast<std::uint8_t>(count));
        } else if (count <= std::numeric_limits<std::uint16_t>::max()) {
            byte(kSize16Marker);
            scalar(static_cast<std::uint16_t>(count));
        } else if (count <= std::numeric_limits<std::uint32_t>::max()) {
            byte(kSize32Marker);
            scalar(static_cast<std::uint32_t>(count));
        } else {
            throw std::length_error("StandardMessageCodec: a size above 4 GiB cannot be encoded");
        }
    }

    // Pads with zeros up to the next multiple of `alignment`. With 2 bytes written and an
    // alignment of 8, the gap is 2 and 6 zeros follow; at an exact multiple nothing is added.
    void align(std::size_t alignment) {
        const std::size_t gap = _out.size() % alignment;
        if (gap != 0) {
            _out.insert(_out.end(), alignment - gap, 0);
        }
    }

    template <typename T>
    void scalar(T value) {
        if constexpr (std::endian::native != std::endian::little) {
            value = byteSwapped(value);
        }
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
        _out.insert(_out.end(), bytes, bytes + sizeof(T));
    }

    // The padding goes between the count and the elements, and is written even for an empty list.
    // One int32 takes 8 bytes: type, count, 2 of padding and 4 of data.
    template <typename T>
    void array(const std::vector<T>& values) {
        size(values.size());
        if constexpr (sizeof(T) > 1) {
            align(sizeof(T));
        }
        // On a little-endian machine the vector's memory already has the wire layout, so it is
        // copied in one piece; otherwise each element goes through scalar() to be swapped.
        if constexpr (std::endian::native == std::endian::little) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(values.data());
            _out.insert(_out.end(), bytes, bytes + values.size() * sizeof(T));
        } else {
            for (const T& value : values) {
                scalar(value);
            }
        }
    }

    // The visit passes the exact alternative type, which picks the matching write() overload; the
    // list and map overloads call back here for their elements.
    void value(const EncodableValue& value) {
        std::visit([this](const auto& item) { write(item); }, value.variant());
    }

private:
    void write(std::monostate) { byte(kNull); }
    void write(bool flag) { byte(flag ? kTrue : kFalse); }
    void write(std::int32_t number) {
        byte(kInt32);
        scalar(number);
    }
    // Numbers that fit are written as int32, so an int64 holding 5 comes back from decoding as an
    // int32 and the original width is lost. Code that reads integers from a decoded value should
    // take both, as toInt64 does.
    void write(std::int64_t number) {
        if (number >= std::numeric_limits<std::int32_t>::min() &&
            number <= std::numeric_limits<std::int32_t>::max()) {
            write(static_cast<std::int32_t>(number));
            return;
        }
        byte(kInt64);
        scalar(number);
    }
    // The only single number that is padded; int32 and int64 follow their type byte directly. As a
    // whole message, a double takes 16 bytes: the type at offset 0, 7 zeros, and the number from
    // offset 8.
    void write(double number) {
        byte(kFloat64);
        align(8);
        scalar(number);
    }
    void write(const std::string& text) {
        byte(kString);
        // Counts bytes, not characters: "é" in UTF-8 has size 2.
        size(text.size());
        _out.insert(_out.end(), text.begin(), text.end());
    }
    void write(const ByteList& bytes) {
        byte(kUint8List);
        array(bytes);
    }
    void write(const std::vector<std::int32_t>& numbers) {
        byte(kInt32List);
        array(numbers);
    }
    void write(const std::vector<std::int64_t>& numbers) {
        byte(kInt64List);
        array(numbers);
    }
    void write(const std::vector<double>& numbers) {
        byte(kFloat64List);
        array(numbers);
    }
    void write(const std::vector<float>& numbers) {
        byte(kFloat32List);
        array(numbers);
    }
    void write(const EncodableList& list) {
        byte(kList);
        size(list.size());
        for (const EncodableValue& item : list) {
            value(item);
        }
    }
    void write(const EncodableMap& map) {
        byte(kMap);
        // Counts pairs, and each pair is a key followed directly by its value. {"a": 1} with an
        // int32 value becomes 13, 1, then 7, 1, 97 for the key, then 3, 1, 0, 0, 0.
        size(map.size());
        for (const auto& [key, item] : map) {
            value(key);
            value(item);
        }
    }

    ByteList& _out;
};

// Reads values from one message. Every read checks the bytes left first, so a claimed size can
// never make it allocate more than the message itself holds; the first failure is kept in
// `error` and every later read fails too.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : _bytes(bytes) {}

    bool atEnd() const { return _offset == _bytes.size(); }
    // Cannot wrap around, because _offset is moved forward only after a check that the bytes are
    // there.
    std::size_t left() const { return _bytes.size() - _offset; }
    std::size_t offset() const { return _offset; }
    const std::string& error() const { return _error; }

    // Returns false so that a caller can write `return fail(...)`. The offset in the text is where
    // reading stood at the time of the call, so a read that fails should not move _offset first.
    bool fail(std::string reason) {
        if (_error.empty()) {
            _error = std::move(reason) + " at offset " + std::to_string(_offset);
        }
        return false;
    }

    bool byte(std::uint8_t& out) {
        if (left() < 1) {
            return fail("unexpected end of message");
        }
        out = _bytes[_offset++];
        return true;
    }

    // Starts at depth 0, so a list or map at the top is the first level of nesting.
    bool value(EncodableValue& out) { return readValue(out, 0); }

    // Meant for after the last expected value; without it a message with extra bytes behind a
    // valid value would decode as if they were not there.
    bool expectEnd() {
        if (!atEnd()) {
            return fail(std::to_string(left()) + " trailing byte(s)");
        }
        return true;
    }

private:
    template <typename T>
    bool scalar(T& out) {
        if (left() < sizeof(T)) {
            return fail("unexpected end of message");
        }
        // Copied rather than read through a cast pointer, since int32 and int64 values may start
        // at any offset.
        std::memcpy(&out, _bytes.data() + _offset, sizeof(T));
        if constexpr (std::endian::native != std::endian::little) {
            out = byteSwapped(out);
        }
        _offset += sizeof(T);
        return true;
    }

    // Takes the form from the first byte and does not insist on the shortest one: 254, 5, 0 reads
    // as 5 just as a single byte 5 does.
    bool size(std::size_t& out) {
        std::uint8_t first = 0;
        if (!byte(first)) {
            return false;
        }
        if (first < kSize16Marker) {
            out = first;
            return true;
        }
        if (first == kSize16Marker) {
            std::uint16_t wide = 0;
            if (!scalar(wide)) {
                return false;
            }
            out = wide;
            return true;
        }
        std::uint32_t wide = 0;
        if (!scalar(wide)) {
            return false;
        }
        out = wide;
        return true;
    }

    // Skips the padding that Writer::align put in, without looking at its content. The offset
    // counts from the start of the span, so the span must begin where the message was begun: from
    // offset 2 with alignment 8, 6 bytes are skipped.
    bool align(std::size_t alignment) {
        const std::size_t gap = _offset % alignment;
        if (gap == 0) {
            return true;
        }
        if (left() < alignment - gap) {
            return fail("unexpected end of message in alignment padding");
        }
        _offset += alignment - gap;
        return true;
    }

    // `count` elements of `width` bytes each must fit in what is left; 64-bit arithmetic, since
    // count is at most 2^32 - 1 and width at most 8.
    bool claim(std::size_t count, std::size_t width, const char* what) {
        if (static_cast<std::uint64_t>(count) * width > left()) {
            return fail(std::string(what) + " of " + std::to_string(count) +
                        " element(s) claimed with " + std::to_string(left()) + " byte(s) left");
        }
        return true;
    }

    template <typename T>
    bool array(std::vector<T>& out, const char* what) {
        std::size_t count = 0;
        if (!size(count)) {
            return false;
        }
        // Padding is skipped even when count is 0, because the writer adds it for empty lists too.
        if constexpr (sizeof(T) > 1) {
            if (!align(sizeof(T))) {
                return false;
            }
        }
        // Must come before any allocation and after align(), so that the check is made against the
        // bytes that remain for the elements.
        if (!claim(count, sizeof(T), what)) {
            return false;
        }
        const std::uint8_t* first = _bytes.data() + _offset;
        if constexpr (sizeof(T) == 1) {
            // Made from the message's own range: a resize first would fill the new buffer with
            // zeros only to overwrite them, which costs about half a copy more on bulk bytes.
            out.assign(first, first + count);
        } else {
            out.resize(count);
            // With no elements, out.data() may be null, which memcpy does not accept even for zero
            // bytes.
            if (count != 0) {
                std::memcpy(out.data(), first, count * sizeof(T));
            }
        }
        _offset += count * sizeof(T);
        if constexpr (std::endian::native != std::endian::little && sizeof(T) > 1) {
            for (T& item : out) {
                item = byteSwapped(item);
            }
        }
        return true;
    }

    // Reads one type byte and then whatever that type calls for. `out` is assigned only once the
    // value has been read completely, so a failure leaves it as it was. `depth` is used only by
    // lists and maps.
    bool readValue(EncodableValue& out, int depth) {
        std::uint8_t type = 0;
        if (!byte(type)) {
            return false;
        }
        switch (type) {
        case kNull:
            out = std::monostate{};
            return true;
        case kTrue:
            out = true;
            return true;
        case kFalse:
            out = false;
            return true;
        case kInt32: {
            std::int32_t number = 0;
            if (!scalar(number)) {
                return false;
            }
            out = number;
            return true;
        }
        case kInt64: {
            std::int64_t number = 0;
            if (!scalar(number)) {
                return false;
            }
            out = number;
            return true;
        }
        case kFloat64: {
            double number = 0;
            if (!align(8) || !scalar(number)) {
                return false;
            }
            out = number;
            return true;
        }
        case kString: {
            std::size_t count = 0;
            // The claim comes before the string is built, so the range handed to its constructor
            // lies inside the message.
            if (!size(count) || !claim(count, 1, "string")) {
                return false;
            }
            out = std::string(reinterpret_cast<const char*>(_bytes.data() + _offset), count);
            _offset += count;
            return true;
        }
        case kUint8List:
            return readArray<std::uint8_t>(out, "uint8 list");
        case kInt32List:
            return readArray<std::int32_t>(out, "int32 list");
        case kInt64List:
            return readArray<std::int64_t>(out, "int64 list");
        case kFloat64List:
            return readArray<double>(out, "float64 list");
        case kFloat32List:
            return readArray<float>(out, "float32 list");
        case kList:
            return readList(out, depth);
        case kMap:
            return readMap(out, depth);
        default:
            --_offset;  // report the offset of the type byte itself
            return fail("unknown type byte " + std::to_string(type));
        }
    }

    template <typename T>
    bool readArray(EncodableValue& out, const char* what) {
        std::vector<T> items;
        if (!array(items, what)) {
            return false;
        }
        out = std::move(items);
        return true;
    }

    // No reserve from the claimed count: nested lists could each claim nearly the whole message
    // and multiply the allocation by the depth. Each element takes at least one byte.
    bool readList(EncodableValue& out, int depth) {
        // The top level has depth 0, so exactly kMaxNestingDepth containers may sit inside each
        // other. Plain values in the innermost one are still accepted, because only lists and maps
        // make this check. It bounds the recursion through readValue.
        if (depth >= kMaxNestingDepth) {
            return fail("nesting deeper than " + std::to_string(kMaxNestingDepth));
        }
        std::size_t count = 0;
        if (!size(count) || !claim(count, 1, "list")) {
            return false;
        }
        EncodableList items;
        for (std::size_t i = 0; i < count; ++i) {
            EncodableValue item;
            if (!readValue(item, depth + 1)) {
                return false;
            }
            items.push_back(std::move(item));
        }
        out = std::move(items);
        return true;
    }

    // A repeated key keeps its first value, the same way a map built by insertion would; it is
    // not an error, since distinct keys (an int64 and an int32 holding the same number) can
    // share one encoding.
    bool readMap(EncodableValue& out, int depth) {
        if (depth >= kMaxNestingDepth) {
            return fail("nesting deeper than " + std::to_string(kMaxNestingDepth));
        }
        std::size_t count = 0;
        // The width is 2 because a pair needs at least a type byte for its key and one for its
        // value: a claim of 3 pairs with 5 bytes left is refused at once.
        if (!size(count) || !claim(count, 2, "map")) {
            return false;
        }
        EncodableMap entries;
        // Keys can arrive out of order even from Writer: int32 9 sorts before int64 5, but both
        // are written as int32, so 5 follows 9. The end hint then misses and the map searches for
        // the place as usual.
        for (std::size_t i = 0; i < count; ++i) {
            EncodableValue key;
            EncodableValue item;
            if (!readValue(key, depth + 1) || !readValue(item, depth + 1)) {
                return false;
            }
            // Encoders write keys in order, so the hint makes the usual case linear.
            entries.emplace_hint(entries.end(), std::move(key), std::move(item));
        }
        out = std::move(entries);
        return true;
    }

    std::span<const std::uint8_t> _bytes;
    std::size_t _offset = 0;
    std::string _error;
};

// For use after a read has failed, when the reader holds the reason. No value plus a text is the
// failure form of Decoded; the success paths below return a value with an empty error.
template <typename T>
Decoded<T> failed(const Reader& reader) {
    return Decoded<T>{std::nullopt, reader.error()};
}

// Gives a reply that cannot be read the same shape as an error sent by the peer, so callers have
// one error path; the code kDecodeErrorCode marks it as arisen here.
MethodReply undecodable(const std::string& reason) {
    return MethodReply::failure(std::string(kDecodeErrorCode),
                                "The reply could not be decoded: " + reason);
}

}  // namespace

ByteList StandardMessageCodec::encode(const EncodableValue& value) {
    ByteList out;
    Writer(out).value(value);
    return out;
}

Decoded<EncodableValue> StandardMessageCodec::decode(std::span<const std::uint8_t> bytes) {
    Reader reader(bytes);
    EncodableValue value;
    // The || order matters: the end is checked only after a value was read, and either failure
    // leaves its text in the reader.
    if (!reader.value(value) || !reader.expectEnd()) {
        return failed<EncodableValue>(reader);
    }
    return Decoded<EncodableValue>{std::move(value), {}};
}

MethodReply MethodReply::success(EncodableValue value) {
    MethodReply reply;
    reply.kind = Kind::success;
    reply.value = std::move(value);
    return reply;
}

MethodReply MethodReply::failure(std::string code, std::optional<std::string> message,
                                 EncodableValue details) {
    MethodReply reply;
    reply.kind = Kind::error;
    reply.code = std::move(code);
    reply.message = std::move(message);
    reply.details = std::move(details);
    return reply;
}

// The default-constructed reply stands for this case, so MethodReply's default member values carry
// the meaning and must keep it.
MethodReply MethodReply::notImplemented() { return MethodReply{}; }

// The name and the arguments are two values back to back, with no count or separator. Padding
// continues from the name: "add" takes 5 bytes, so a double argument has its type at offset 5, 2
// zeros, and its number at offset 8.
ByteList StandardMethodCodec::encodeMethodCall(const MethodCall& call) {
    ByteList out;
    Writer writer(out);
    writer.value(EncodableValue(call.method));
    writer.value(call.arguments);
    return out;
}

Decoded<MethodCall> StandardMethodCodec::decodeMethodCall(std::span<const std::uint8_t> bytes) {
    Reader reader(bytes);
    EncodableValue name;
    if (!reader.value(name)) {
        return failed<MethodCall>(reader);
    }
    // Any value can be read in the name's place, so its type is checked before the arguments are
    // touched.
    auto* method = name.getIf<std::string>();
    if (!method) {
        return Decoded<MethodCall>{std::nullopt, "the method name is not a string"};
    }
    // Moves the text out of `name`, which is not used again; the arguments start as null and are
    // filled by the next read.
    MethodCall call{std::move(*method), {}};
    if (!reader.value(call.arguments) || !reader.expectEnd()) {
        return failed<MethodCall>(reader);
    }
    return Decoded<MethodCall>{std::move(call), {}};
}

// The tag byte counts towards alignment. A double result has the tag at offset 0, its type at 1, 6
// zeros, and the number at 8, which decodeEnvelope finds by reading the tag with the same reader.
ByteList StandardMethodCodec::encodeSuccessEnvelope(const EncodableValue& value) {
    ByteList out;
    Writer writer(out);
    writer.byte(kEnvelopeSuccess);
    writer.value(value);
    return out;
}

ByteList StandardMethodCodec::encodeErrorEnvelope(const std::string& code,
                                                  const std::optional<std::string>& message,
                                                  const EncodableValue& details) {
    ByteList out;
    Writer writer(out);
    writer.byte(kEnvelopeError);
    writer.value(EncodableValue(code));
    // A missing message is written as null rather than left out, since the decoder expects exactly
    // three values after the tag. An empty string stays distinct from no message.
    writer.value(message ? EncodableValue(*message) : EncodableValue());
    writer.value(details);
    return out;
}

// Maps each possible reply to a MethodReply and reports bad bytes as an error reply rather than by
// a return flag. Empty input is how the messenger signals that nobody answered, so it becomes
// notImplemented; an envelope from the encoders here has at least its tag.
MethodReply StandardMethodCodec::decodeEnvelope(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return MethodReply::notImplemented();
    }
    Reader reader(bytes);
    std::uint8_t tag = 0;
    // The result can be ignored, because the empty case has already returned.
    reader.byte(tag);
    if (tag == kEnvelopeSuccess) {
        EncodableValue value;
        if (!reader.value(value) || !reader.expectEnd()) {
            return undecodable(reader.error());
        }
        return MethodReply::success(std::move(value));
    }
    if (tag != kEnvelopeError) {
        return undecodable("unknown envelope byte " + std::to_string(tag) + " at offset 0");
    }
    EncodableValue code;
    EncodableValue message;
    EncodableValue details;
    if (!reader.value(code)) {
        return undecodable(reader.error());
    }
    // Each part is checked as soon as it is read, so the first wrong one is named. This check also
    // makes the getIf at the end non-null.
    if (!code.is<std::string>()) {
        return undecodable("the error code is not a string");
    }
    if (!reader.value(message)) {
        return undecodable(reader.error());
    }
    if (!message.isNull() && !message.is<std::string>()) {
        return undecodable("the error message is neither a string nor null");
    }
    if (!reader.value(details) || !reader.expectEnd()) {
        return undecodable(reader.error());
    }
    // Stays without a value when the message was null, which restores the optional given to
    // encodeErrorEnvelope.
    std::optional<std::string> text;
    if (auto* found = message.getIf<std::string>()) {
        text = std::move(*found);
    }
    return MethodReply::failure(std::move(*code.getIf<std::string>()), std::move(text),
                                std::move(details));
}

}  // namespace quillon::engine
