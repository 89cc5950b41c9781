// An owning pointer to a COM interface: releases on destruction, so no early return of a capture,
// an automation call or the audio device code leaks a reference. Used on the thread whose
// apartment created the object.
#pragma once

#include <objbase.h>

#include <utility>

namespace quillon::host {

template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    explicit ComPtr(T* adopted) : _p(adopted) {}
    ComPtr(const ComPtr& other) : _p(other._p) {
        if (_p != nullptr) _p->AddRef();
    }
    ComPtr(ComPtr&& other) noexcept : _p(std::exchange(other._p, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(_p, other._p);
        return *this;
    }
    ~ComPtr() { reset(); }

    void reset() {
        if (_p != nullptr) std::exchange(_p, nullptr)->Release();
    }
    T* get() const { return _p; }
    T* operator->() const { return _p; }
    explicit operator bool() const { return _p != nullptr; }
    // For out-parameters; releases what it held first.
    T** put() {
        reset();
        return &_p;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }
    T* detach() { return std::exchange(_p, nullptr); }

private:
    T* _p = nullptr;
};

}  // namespace quillon::host
