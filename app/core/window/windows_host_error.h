// WindowsHostError: a window-host operation that failed: the host answered with an error (the
// only one it sends is "bad_args"), it has no handler for the call, or its reply has the wrong
// shape. The bridge catches nothing; the shell controller decides what a failure means.
#pragma once

#include <stdexcept>
#include <string>

namespace quillon {

class WindowsHostError : public std::runtime_error {
public:
    enum class Kind { hostError, notImplemented, badReply };

    WindowsHostError(Kind kind, std::string code, const std::string& what)
        : std::runtime_error(what), _kind(kind), _code(std::move(code)) {}

    Kind kind() const { return _kind; }
    // The host's error code for hostError; empty otherwise.
    const std::string& code() const { return _code; }

private:
    Kind _kind;
    std::string _code;
};

}  // namespace quillon
