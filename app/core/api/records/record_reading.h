// Reading rules shared by the backend's reply records.
//
// Lengths are counted in UTF-16 code units, as the backend and the views count characters; a
// "string list" member never fails: an array becomes the text forms of its items, anything else
// an empty list. The "strict" readers fail (JsonTypeError) on a present member of the wrong kind
// and read a missing or null member as nothing. Pure functions, any thread.
#pragma once

#include "app/core/kit/json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

// UTF-16 code units of well-formed UTF-8 text.
std::int64_t utf16Length(std::string_view utf8);

// The text forms of the items of `value` when it is an array (3 becomes "3", null "null");
// an empty list for anything else.
std::vector<std::string> stringList(const Json& value);
// The same for a member that may be missing.
std::vector<std::string> stringListMember(const Json& object, std::string_view key);

// The text form of a member (3 becomes "3"); none when it is missing or null.
std::optional<std::string> textFormMember(const Json& object, std::string_view key);
// The text forms of a list member's items; empty when missing or null.
std::vector<std::string> strictTextListMember(const Json& object, std::string_view key);
// A list member's items that are objects (the others are skipped); empty when missing or null.
std::vector<Json> strictObjectListMember(const Json& object, std::string_view key);

}  // namespace quillon
