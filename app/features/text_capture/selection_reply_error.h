// SelectionReplyError: a selection call whose answer cannot be turned into an outcome at all:
// no handler on the host side, a reply that does not decode, or a reply whose `method` is
// neither text nor null. Thrown by the selection service's operations to their caller, which
// decides what the session shows (the capture counts it as no answer).
#pragma once

#include <stdexcept>
#include <string>

namespace quillon {

class SelectionReplyError : public std::runtime_error {
public:
    explicit SelectionReplyError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace quillon
