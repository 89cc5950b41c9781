// Reading rules shared by the backend's reply records.
//
// Lengths are counted in UTF-16 code units, as the backend and the views count characters; a
// "string list" member never fails: an array becomes the text forms of its items, anything else
// an empty list. Pure functions, any thread.
#pragma once

#include "app/core/kit/json.h"

#include <cstdint>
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

}  // namespace quillon
