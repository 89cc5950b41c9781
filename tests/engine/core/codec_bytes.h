// Small builders for the byte tables of the codec tests.
#pragma once

#include "engine/core/encodable_value.h"

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <type_traits>
#include <variant>

namespace quillon::engine::test {

// Bytes written out as numbers; chars in the list are taken as their code units.
inline ByteList bytes(std::initializer_list<int> values) {
    ByteList out;
    for (int value : values) {
        // The cast keeps the low eight bits, so 255 stays 0xff, -1 also becomes 0xff, and 256
        // would wrap to 0.
        out.push_back(static_cast<std::uint8_t>(value));
    }
    return out;
}

// The left operand is taken by value and extended, so neither of the caller's lists changes when
// pieces are chained.
inline ByteList operator+(ByteList a, const ByteList& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline ByteList repeated(std::size_t count, std::uint8_t value) { return ByteList(count, value); }

// Only the string's own bytes are copied: no size prefix and no terminator, so a test has to put
// any prefix in front itself.
inline ByteList text(const std::string& s) { return ByteList(s.begin(), s.end()); }

inline ByteList zeros(std::size_t count) { return ByteList(count, 0); }

// The eight little-endian bytes of a float64.
inline ByteList f64(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    ByteList out;
    for (int i = 0; i < 8; ++i) {
        // Shifting the integer, not reading memory, gives the same order on every machine: 1.0 is
        // 0x3ff0000000000000, which comes out as six zero bytes, then f0, then 3f.
        out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    return out;
}

inline std::string hex(const ByteList& data) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    // At most 64 bytes are printed to keep failure messages short; a list of 70 shows the first 64
    // and then "... (70 bytes)", the full size.
    const std::size_t shown = data.size() > 64 ? 64 : data.size();
    for (std::size_t i = 0; i < shown; ++i) {
        // The high half goes first, so 42 prints as "2a".
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 15];
        out += ' ';
    }
    if (shown < data.size()) {
        out += "... (" + std::to_string(data.size()) + " bytes)";
    }
    return out;
}

// Nests `depth` one-element lists around null.
inline EncodableValue nestedLists(int depth) {
    EncodableValue value;
    for (int i = 0; i < depth; ++i) {
        // Each pass wraps the value built so far, so the null stays innermost: depth 0 returns
        // null itself and depth 2 gives [[null]].
        value = EncodableList{std::move(value)};
    }
    return value;
}

}  // namespace quillon::engine::test

namespace quillon::engine {

// Readable failure output: the kind of each value, not just its bytes.
inline void PrintTo(const EncodableValue& value, std::ostream* out) {
    std::visit(
        [out](const auto& item) {
            using T = std::decay_t<decltype(item)>;
            // Each alternative compiles only its own branch, which matters because a list or map
            // has no stream output of its own. Types not named here fall to the last branch and
            // must offer size().
            if constexpr (std::is_same_v<T, std::monostate>) {
                *out << "null";
            } else if constexpr (std::is_same_v<T, bool>) {
                *out << (item ? "true" : "false");
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
                *out << "int32 " << item;
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                *out << "int64 " << item;
            } else if constexpr (std::is_same_v<T, double>) {
                *out << "float64 " << item;
            } else if constexpr (std::is_same_v<T, std::string>) {
                *out << '"' << item << '"';
            } else if constexpr (std::is_same_v<T, EncodableList>) {
                *out << "list[";
                for (const auto& element : item) {
                    // Elements print through this same function, so kinds show at every depth; two
                    // int32 values give "list[int32 1, int32 2, ]", with the last separator left
                    // in.
                    PrintTo(element, out);
                    *out << ", ";
                }
                *out << "]";
            } else if constexpr (std::is_same_v<T, EncodableMap>) {
                *out << "map{";
                for (const auto& [key, element] : item) {
                    // Keys are printed with their kind too, so an int32 key and an int64 key of
                    // equal value can be told apart.
                    PrintTo(key, out);
                    *out << ": ";
                    PrintTo(element, out);
                    *out << ", ";
                }
                *out << "}";
            } else {
                *out << "typed list of " << item.size();
            }
        },
        value.variant());
}

}  // namespace quillon::engine
