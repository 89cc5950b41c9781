// An owning pointer to a COM interface: releases it when it goes, so no early return of the
// capture and device code leaks a reference. Used on the thread whose apartment created it.
#pragma once

#include <unknwn.h>

#include <utility>

namespace quillon::host::audio {

template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : _p(std::exchange(other._p, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) {
            reset();
            _p = std::exchange(other._p, nullptr);
        }
        return *this;
    }

    T* get() const { return _p; }
    T* operator->() const { return _p; }
    explicit operator bool() const { return _p != nullptr; }

    // For out-parameters: releases what it held and hands out the slot.
    T** put() {
        reset();
        return &_p;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }

    void reset() {
        if (_p) std::exchange(_p, nullptr)->Release();
    }

private:
    T* _p = nullptr;
};

}  // namespace quillon::host::audio
