// A liveness guard for objects that are not QObjects (QPointer covers those).
//
// An object holds a Liveness member; a coroutine takes a token before it suspends and checks
// `token.alive()` after every co_await, because the object may have been destroyed meanwhile.
// UI thread only.
#pragma once

#include <memory>

namespace quillon {

class Liveness {
public:
    class Token {
    public:
        Token() = default;
        bool alive() const { return !_flag.expired(); }
        explicit operator bool() const { return alive(); }

    private:
        friend class Liveness;
        explicit Token(std::weak_ptr<bool> flag) : _flag(std::move(flag)) {}
        std::weak_ptr<bool> _flag;
    };

    Liveness() = default;
    // A copy is a new object with a life of its own.
    Liveness(const Liveness&) : Liveness() {}
    Liveness& operator=(const Liveness&) { return *this; }

    Token token() const { return Token(_flag); }
    // Ends the life early (e.g. on dispose), so pending coroutines stop quietly.
    void end() { _flag.reset(); }

private:
    std::shared_ptr<bool> _flag = std::make_shared<bool>(true);
};

}  // namespace quillon
