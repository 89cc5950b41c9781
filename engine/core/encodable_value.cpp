/*
 * Orders, compares and reads EncodableValue trees. compareValues and valuesEqual both look at the
 * variant index first, then visit the left value and fetch the right one as the same type; lists
 * and maps call back into them for each element, so nesting is handled by recursion. The operators
 * in the header forward here, and EncodableMap sorts its keys through them, so the two functions
 * must agree on what counts as equal. findKey relies on that same order when it searches a map.
 */
#include "engine/core/encodable_value.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

namespace quillon::engine {

namespace {

template <typename T>
std::strong_ordering compareScalar(const T& a, const T& b) {
    // The built-in <=> on floating-point operands yields std::partial_ordering, which does not
    // convert to the strong ordering returned here.
    if constexpr (std::is_floating_point_v<T>) {
        return std::strong_order(a, b);
    } else {
        return a <=> b;
    }
}

template <typename T>
std::strong_ordering compareVectors(const std::vector<T>& a, const std::vector<T>& b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (auto order = compareScalar(a[i], b[i]); order != 0) {
            return order;
        }
    }
    // Reached only when the shared prefix is equal, so the shorter vector comes first: {1, 2}
    // sorts before {1, 2, 3}, while {2} sorts after {1, 9}.
    return a.size() <=> b.size();
}

std::strong_ordering compareLists(const EncodableList& a, const EncodableList& b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (auto order = compareValues(a[i], b[i]); order != 0) {
            return order;
        }
    }
    return a.size() <=> b.size();
}

// Walks both maps in key order and lets the first differing key or value decide. {"a": 1, "b": 2}
// sorts before {"a": 2} because 1 < 2 settles it before the sizes are looked at.
std::strong_ordering compareMaps(const EncodableMap& a, const EncodableMap& b) {
    auto left = a.begin();
    auto right = b.begin();
    for (; left != a.end() && right != b.end(); ++left, ++right) {
        if (auto order = compareValues(left->first, right->first); order != 0) {
            return order;
        }
        if (auto order = compareValues(left->second, right->second); order != 0) {
            return order;
        }
    }
    return a.size() <=> b.size();
}

// Floating-point lists are equal when their bit patterns are, which is what totalOrder's
// equality amounts to; memcmp keeps large lists cheap.
template <typename T>
bool vectorsEqual(const std::vector<T>& a, const std::vector<T>& b) {
    // The empty() test keeps memcmp away from data(), which may be null for an empty vector.
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

}  // namespace

std::strong_ordering compareValues(const EncodableValue& a, const EncodableValue& b) {
    // Different kinds are ordered by their position in EncodableVariant, not by number: int32 9
    // sorts before int64 1. Reordering the alternatives would therefore change the order of map
    // keys.
    if (a.index() != b.index()) {
        return a.index() <=> b.index();
    }
    return std::visit(
        [&b](const auto& left) -> std::strong_ordering {
            using T = std::decay_t<decltype(left)>;
            // Never null, because the indexes were found equal above.
            const T& right = *std::get_if<T>(&b.variant());
            if constexpr (std::is_same_v<T, std::monostate>) {
                return std::strong_ordering::equal;
            } else if constexpr (std::is_same_v<T, EncodableList>) {
                return compareLists(left, right);
            } else if constexpr (std::is_same_v<T, EncodableMap>) {
                return compareMaps(left, right);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return left.compare(right) <=> 0;
            } else if constexpr (std::is_arithmetic_v<T>) {
                return compareScalar(left, right);
            } else {
                return compareVectors(left, right);
            }
        },
        a.variant());
}

bool valuesEqual(const EncodableValue& a, const EncodableValue& b) {
    if (a.index() != b.index()) {
        return false;
    }
    return std::visit(
        [&b](const auto& left) -> bool {
            using T = std::decay_t<decltype(left)>;
            const T& right = *std::get_if<T>(&b.variant());
            if constexpr (std::is_same_v<T, std::monostate>) {
                return true;
            } else if constexpr (std::is_same_v<T, EncodableList>) {
                // The four-iterator form also fails when one range ends first, so a list never
                // equals its own prefix.
                return std::equal(left.begin(), left.end(), right.begin(), right.end(), valuesEqual);
            } else if constexpr (std::is_same_v<T, EncodableMap>) {
                return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                                  [](const auto& x, const auto& y) {
                                      return valuesEqual(x.first, y.first) &&
                                             valuesEqual(x.second, y.second);
                                  });
            } else if constexpr (std::is_same_v<T, double>) {
                // Plain == would hold 0.0 and -0.0 equal, which compareValues does not.
                return std::bit_cast<std::uint64_t>(left) == std::bit_cast<std::uint64_t>(right);
            } else if constexpr (std::is_same_v<T, std::string> || std::is_arithmetic_v<T>) {
                return left == right;
            } else {
                return vectorsEqual(left, right);
            }
        },
        a.variant());
}

// Leaves `out` untouched when it returns false. Accepting both widths matters after decoding,
// since the codec writes a small int64 as an int32.
bool EncodableValue::toInt64(std::int64_t& out) const {
    if (const auto* small = getIf<std::int32_t>()) {
        out = *small;
        return true;
    }
    if (const auto* large = getIf<std::int64_t>()) {
        out = *large;
        return true;
    }
    return false;
}

const EncodableValue* findKey(const EncodableValue& map, const std::string& key) {
    const auto* entries = map.getIf<EncodableMap>();
    if (!entries) {
        return nullptr;
    }
    // The key is wrapped as a string value, so an int32 key 1 is not found by "1". The result
    // points into the map and lasts only as long as that entry.
    auto found = entries->find(EncodableValue(key));
    return found == entries->end() ? nullptr : &found->second;
}

}  // namespace quillon::engine
