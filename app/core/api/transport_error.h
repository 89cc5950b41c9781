// TransportError: a backend call that got no usable reply from the network — connection
// refused or reset, name not resolved, TLS failure — where the operation lets such failures
// through instead of turning them into ApiException (the tool-run stream).
//
// The text names the failure and the address, never a header value. Thrown on the UI thread.
#pragma once

#include <stdexcept>
#include <string>

namespace quillon {

class TransportError : public std::runtime_error {
public:
    explicit TransportError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace quillon
