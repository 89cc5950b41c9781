// EchoResponse: the backend's answer to an echo test (echo): the message it sent back.
//
// Immutable; made only by fromJson; owned by the connectivity state. UI thread.
#pragma once

#include "app/core/kit/json.h"

#include <string>

namespace quillon {

class EchoResponse {
public:
    // Throws JsonTypeError when a member has the wrong type.
    static EchoResponse fromJson(const Json& object);

    const std::string& message() const { return _message; }

private:
    EchoResponse() = default;

    std::string _message;
};

}  // namespace quillon
