// RouteError: thrown by a route handler to answer with the backend's error shape.
//
// The dispatcher catches it and replies {"error": {"code": code, "message": message}} with the
// status, so handlers validate by throwing instead of threading error replies through helpers.
#pragma once

#include <stdexcept>
#include <string>

namespace quillon::backend {

class RouteError : public std::runtime_error {
public:
    RouteError(int status, std::string code, const std::string& message)
        : std::runtime_error(message), _status(status), _code(std::move(code)) {}

    int status() const { return _status; }
    const std::string& code() const { return _code; }

private:
    int _status;
    std::string _code;
};

}  // namespace quillon::backend
