// Observable state: a value that views and controllers watch.
//
// A controller owns an Observable<State> and replaces the whole value on every change; each
// listener is called with the new value, in the order listeners were added. A listener handle
// removes its listener when it goes, so a view that is destroyed stops listening by itself.
// Listeners may add or remove listeners (themselves included) while being called. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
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

    const T& value() const { return *_core->value; }

    // Replaces the value and tells every listener.
    void set(T value) {
        _core->value = std::make_shared<const T>(std::move(value));
        notify();
    }
    // Replaces the value only when it differs (needs operator==).
    void setIfChanged(T value) {
        if (!(*_core->value == value)) set(std::move(value));
    }

    [[nodiscard]] ListenerHandle listen(Listener listener) {
        const std::uint64_t id = ++_core->nextId;
        _core->listeners.emplace(id, std::make_shared<Listener>(std::move(listener)));
        return ListenerHandle([weak = std::weak_ptr<Core>(_core), id] {
            if (auto core = weak.lock()) core->listeners.erase(id);
        });
    }

    std::size_t listenerCount() const { return _core->listeners.size(); }

private:
    struct Core {
        Core() = default;
        explicit Core(T v) : value(std::make_shared<const T>(std::move(v))) {}
        // Shared, so a notification hands each listener the value it started with without a copy
        // of a large state, even when a listener sets a new one meanwhile.
        std::shared_ptr<const T> value = std::make_shared<const T>();
        // Keyed by an id that only grows, so the order is the order of adding; a view with
        // thousands of labels adds and drops them without a scan of the whole list each time.
        std::map<std::uint64_t, std::shared_ptr<Listener>> listeners;
        std::uint64_t nextId = 0;
    };

    void notify() {
        // A snapshot, so listeners can change the list; a listener removed meanwhile is skipped.
        auto core = _core;
        std::vector<std::pair<std::uint64_t, std::shared_ptr<Listener>>> snapshot(core->listeners.begin(),
                                                                                 core->listeners.end());
        const std::shared_ptr<const T> current = core->value;
        for (const auto& [id, call] : snapshot) {
            if (core->listeners.contains(id)) (*call)(*current);
        }
    }

    std::shared_ptr<Core> _core = std::make_shared<Core>();
};

}  // namespace quillon
