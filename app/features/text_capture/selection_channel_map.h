// Reading the maps that cross the selection channel.
//
// The host answers every selection call with a map. The application reads it leniently: keys
// and most values are taken by their text form, so a host that sends a number where text is
// expected (a window handle as an integer, say) still yields a usable value. These helpers are
// the one place that decides what "text form" means, so that the context, the outcome and the
// service agree. Pure functions; any thread.
#pragma once

#include "engine/core/encodable_value.h"

#include <QString>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillon {

// A channel map with its keys in text form (the shape the records are read from).
using ChannelMap = std::map<std::string, engine::EncodableValue>;
// Map entries in the order the application writes them. The codec's map is sorted by key, so the
// order holds up to the wire and is there for readers of the code and of test output.
using ChannelEntries = std::vector<std::pair<std::string, engine::EncodableValue>>;

// The text a value reads as: text as it is, integers in decimal, reals in shortest round-trip
// form with ".0" when whole, true/false, lists as "[a, b]" and maps as "{k: v}". Absent for null.
std::optional<QString> channelTextForm(const engine::EncodableValue& value);
std::string channelKeyText(const engine::EncodableValue& key);

// The value under `key`, or null when the key is missing (a missing key and a null read alike).
const engine::EncodableValue& channelValue(const ChannelMap& map, const std::string& key);

// A map value with every key turned into its text form; absent when the value is no map.
std::optional<ChannelMap> asChannelMap(const engine::EncodableValue& value);

// The map as the codec carries it (text keys become string values).
engine::EncodableValue toEncodableMap(const ChannelMap& map);
engine::EncodableValue toEncodableMap(const ChannelEntries& entries);

}  // namespace quillon
