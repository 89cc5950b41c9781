/*
 * Converts between the codec's values and the forms the selection records use. A reply goes
 * through `asChannelMap`, which turns its keys into text; single values are then looked up with
 * `channelValue` and read with `channelTextForm`. In the other direction `toEncodableMap` wraps
 * text keys as codec values again. One recursive function produces the text form for keys, values
 * and nested items alike.
 */
#include "app/features/text_capture/selection_channel_map.h"

#include "app/core/kit/json.h"

#include <type_traits>
#include <variant>

namespace quillon {

namespace {

// Declared ahead because lists and values call each other: a list inside a list recurses through
// both functions.
std::string textFormOrNull(const engine::EncodableValue& value);

template <typename List>
std::string listText(const List& items) {
    std::string text = "[";
    bool first = true;
    for (const auto& item : items) {
        if (!first) text += ", ";
        first = false;
        using Item = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<Item, engine::EncodableValue>) {
            text += textFormOrNull(item);
        } else if constexpr (std::is_floating_point_v<Item>) {
            // A float is widened first, so 0.1f reads as 0.10000000149011612 rather than 0.1.
            text += realTextForm(static_cast<double>(item));
        } else {
            text += std::to_string(item);
        }
    }
    return text + "]";
}

// Strings get no quotes, so the integer 1 and the text "1" read the same, and the form cannot be
// parsed back.
std::string textFormOrNull(const engine::EncodableValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return "null";
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? "true" : "false";
            } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>) {
                return std::to_string(v);
            } else if constexpr (std::is_same_v<T, double>) {
                return realTextForm(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<T, engine::EncodableMap>) {
                std::string text = "{";
                bool first = true;
                for (const auto& [key, item] : v) {
                    if (!first) text += ", ";
                    first = false;
                    text += textFormOrNull(key) + ": " + textFormOrNull(item);
                }
                return text + "}";
            } else {
                return listText(v);
            }
        },
        value.variant());
}

}  // namespace

std::optional<QString> channelTextForm(const engine::EncodableValue& value) {
    // Only a null at the top is absent; one inside a list stays visible, as in "[1, null]".
    if (value.isNull()) {
        return std::nullopt;
    }
    return toQString(textFormOrNull(value));
}

std::string channelKeyText(const engine::EncodableValue& key) { return textFormOrNull(key); }

const engine::EncodableValue& channelValue(const ChannelMap& map, const std::string& key) {
    // Static, so the reference returned for a missing key stays valid. A reference to a found
    // value lasts only as long as its entry in `map`.
    static const engine::EncodableValue kNull;
    const auto it = map.find(key);
    return it == map.end() ? kNull : it->second;
}

std::optional<ChannelMap> asChannelMap(const engine::EncodableValue& value) {
    const auto* map = value.getIf<engine::EncodableMap>();
    if (!map) {
        return std::nullopt;
    }
    ChannelMap result;
    for (const auto& [key, item] : *map) {
        // Different keys can share a text form: with integer 1 and text "1" in one map, the one
        // visited later wins.
        result.insert_or_assign(channelKeyText(key), item);
    }
    return result;
}

engine::EncodableValue toEncodableMap(const ChannelMap& map) {
    engine::EncodableMap result;
    for (const auto& [key, item] : map) {
        result.emplace(engine::EncodableValue(key), item);
    }
    return result;
}

engine::EncodableValue toEncodableMap(const ChannelEntries& entries) {
    engine::EncodableMap result;
    for (const auto& [key, item] : entries) {
        // When `entries` repeats a key, the last entry wins.
        result.insert_or_assign(engine::EncodableValue(key), item);
    }
    return result;
}

}  // namespace quillon
