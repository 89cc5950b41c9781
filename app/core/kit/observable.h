// Observable state: a value that views and controllers watch.
//
// A controller owns an Observable<State> and replaces the whole value on every change; each
// listener is called with the new value, in the order listeners were added. A listener handle
// removes its listener when it goes, so a view that is destroyed stops listening by itself.
// Listeners may add or remove listeners (themselves included) while being called. UI thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace quillon {

class ListenerHandle {
public:
    ListenerHandle() = default;
    explicit ListenerHandle(std::function<void()> remove) : _remove(std::move(remove)) {}
    ~ListenerHandle() { reset(); }
    ListenerHandle(ListenerHandle&& other) noexcept : _remove(std::exchange(other._remove, {})) {}
    ListenerHandle& operator=(ListenerHandle&& other) noexcept {
        if (this != &other) {
            reset();
            _remove = std::exchange(other._remove, {});
        }
        return *this;
    }
    ListenerHandle(const ListenerHandle&) = delete;
    ListenerHandle& operator=(const ListenerHandle&) = delete;

    void reset() {
        if (auto remove = std::exchange(_remove, {})) remove();
    }
    bool active() const { return static_cast<bool>(_remove); }

private:
    std::function<void()> _remove;
};

template <typename T>
class Observable {
public:
    using Listener = std::function<void(const T&)>;

    Observable() = default;
    explicit Observable(T initial) : _core(std::make_shared<Core>(std::move(initial))) {}
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    const T& value() const { return _core->value; }

    // Replaces the value and tells every listener.
    void set(T value) {
        _core->value = std::move(value);
        notify();
    }
    // Replaces the value only when it differs (needs operator==).
    void setIfChanged(T value) {
        if (!(_core->value == value)) set(std::move(value));
    }

    [[nodiscard]] ListenerHandle listen(Listener listener) {
        const std::uint64_t id = ++_core->nextId;
        _core->listeners.push_back({id, std::make_shared<Listener>(std::move(listener))});
        return ListenerHandle([weak = std::weak_ptr<Core>(_core), id] {
            if (auto core = weak.lock()) {
                std::erase_if(core->listeners, [id](const Entry& e) { return e.id == id; });
            }
        });
    }

    std::size_t listenerCount() const { return _core->listeners.size(); }

private:
    struct Entry {
        std::uint64_t id;
        std::shared_ptr<Listener> call;
    };
    struct Core {
        Core() = default;
        explicit Core(T v) : value(std::move(v)) {}
        T value{};
        std::vector<Entry> listeners;
        std::uint64_t nextId = 0;
    };

    void notify() {
        // A snapshot, so listeners can change the list; a listener removed meanwhile is skipped.
        auto core = _core;
        const auto snapshot = core->listeners;
        const T current = core->value;
        for (const auto& entry : snapshot) {
            const bool stillThere = std::any_of(core->listeners.begin(), core->listeners.end(),
                                                [&](const Entry& e) { return e.id == entry.id; });
            if (stillThere) (*entry.call)(current);
        }
    }

    std::shared_ptr<Core> _core = std::make_shared<Core>();
};

}  // namespace quillon
