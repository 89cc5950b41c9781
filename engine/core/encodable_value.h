// The value type that crosses the channels between the host and the application.
//
// It keeps apart every kind the standard message codec can carry: null, bool, int32, int64,
// float64, UTF-8 string, the four typed lists (uint8, int32, int64, float64) plus float32, the
// generic list and the map (any value as key). Values are plain data: copyable, comparable
// (total order, so they can be map keys) and safe to move between threads.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace quillon::engine {

class EncodableValue;

using EncodableList = std::vector<EncodableValue>;
using EncodableMap = std::map<EncodableValue, EncodableValue>;
using ByteList = std::vector<std::uint8_t>;

// The total order behind == and <. Floating-point values compare by IEEE totalOrder, so NaN
// equals itself and -0.0 differs from 0.0: every value is then a valid map key and a decoded
// value compares equal to the value that was encoded, bit for bit.
std::strong_ordering compareValues(const EncodableValue& a, const EncodableValue& b);
bool valuesEqual(const EncodableValue& a, const EncodableValue& b);

using EncodableVariant = std::variant<std::monostate,            // null
                                      bool,                      //
                                      std::int32_t,              //
                                      std::int64_t,              //
                                      double,                    //
                                      std::string,               // UTF-8
                                      ByteList,                  // uint8 list
                                      std::vector<std::int32_t>, //
                                      std::vector<std::int64_t>, //
                                      std::vector<double>,       //
                                      EncodableList,             //
                                      EncodableMap,              //
                                      std::vector<float>>;       // float32 list

class EncodableValue : public EncodableVariant {
public:
    using EncodableVariant::EncodableVariant;
    using EncodableVariant::operator=;

    EncodableValue() = default;
    // A string literal is text, not a bool (the implicit pointer-to-bool conversion would win).
    EncodableValue(const char* text) : EncodableVariant(std::string(text)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(*this); }

    template <typename T>
    bool is() const { return std::holds_alternative<T>(*this); }

    // Null when the value holds another kind.
    template <typename T>
    const T* getIf() const { return std::get_if<T>(this); }
    template <typename T>
    T* getIf() { return std::get_if<T>(this); }

    // int32 or int64 as int64; false when the value is neither (a float64 is not an integer).
    bool toInt64(std::int64_t& out) const;

    const EncodableVariant& variant() const { return *this; }

    friend bool operator==(const EncodableValue& a, const EncodableValue& b) {
        return valuesEqual(a, b);
    }
    friend bool operator<(const EncodableValue& a, const EncodableValue& b) {
        return compareValues(a, b) < 0;
    }
    // Declared so that `<` never falls back to std::variant's own <=>, whose constraint would
    // recurse through the list and map alternatives and fail to compile.
    friend std::strong_ordering operator<=>(const EncodableValue& a, const EncodableValue& b) {
        return compareValues(a, b);
    }
};

// Looks `key` up in a map value; null when the value is no map or has no such key.
const EncodableValue* findKey(const EncodableValue& map, const std::string& key);

}  // namespace quillon::engine
