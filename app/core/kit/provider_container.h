// The provider container: the one owner of every shared service of the application.
//
// A Provider<T> names a service and how to make it. The container creates a provider's value on
// first read, keeps it while the container lives, and disposes of the values in the reverse
// order of their creation (so a service is disposed before the services it was built from).
// Overrides replace how a provider's value is made; start-up and tests use them. Reading a
// provider while it is being made (a cycle) is a logic error. UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quillon {

class ProviderContainer;

template <typename T>
class Provider {
public:
    using Factory = std::function<std::shared_ptr<T>(ProviderContainer&)>;
    using Disposer = std::function<void(T&)>;

    Provider(std::string name, Factory create, Disposer dispose = {})
        : _name(std::move(name)), _create(std::move(create)), _dispose(std::move(dispose)) {}
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;

    const std::string& name() const { return _name; }
    const Factory& factory() const { return _create; }
    const Disposer& disposer() const { return _dispose; }

private:
    std::string _name;
    Factory _create;
    Disposer _dispose;
};

class ProviderContainer {
public:
    ProviderContainer() = default;
    ~ProviderContainer() { dispose(); }
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;

    // The provider's value, made on first use.
    template <typename T>
    T& read(const Provider<T>& provider) { return *get(provider); }

    template <typename T>
    std::shared_ptr<T> get(const Provider<T>& provider) {
        if (_disposed) {
            throw std::logic_error("provider container already disposed: " + provider.name());
        }
        const void* key = &provider;
        if (auto it = _values.find(key); it != _values.end()) {
            if (!it->second.value) {
                throw std::logic_error("provider depends on itself: " + provider.name());
            }
            return std::static_pointer_cast<T>(it->second.value);
        }
        typename Provider<T>::Factory create = provider.factory();
        typename Provider<T>::Disposer dispose = provider.disposer();
        if (auto o = _overrides.find(key); o != _overrides.end()) {
            auto& entry = *static_cast<OverrideOf<T>*>(o->second.get());
            create = entry.create;
            dispose = entry.dispose;
        }
        _values.emplace(key, Slot{});  // marks "being made" for the cycle check
        std::shared_ptr<T> value;
        try {
            value = create(*this);
        } catch (...) {
            _values.erase(key);
            throw;
        }
        if (!value) {
            _values.erase(key);
            throw std::logic_error("provider made no value: " + provider.name());
        }
        auto& slot = _values[key];
        slot.value = value;
        if (dispose) {
            slot.dispose = [value, dispose] { dispose(*value); };
        }
        _creationOrder.push_back(key);
        return value;
    }

    template <typename T>
    bool has(const Provider<T>& provider) const {
        auto it = _values.find(&provider);
        return it != _values.end() && it->second.value;
    }

    // Must come before the provider is first read.
    template <typename T>
    void overrideWith(const Provider<T>& provider, typename Provider<T>::Factory create,
                      typename Provider<T>::Disposer dispose = {}) {
        if (_values.count(&provider)) {
            throw std::logic_error("provider overridden after first use: " + provider.name());
        }
        auto entry = std::make_shared<OverrideOf<T>>();
        entry->create = std::move(create);
        entry->dispose = std::move(dispose);
        _overrides[&provider] = std::move(entry);
    }

    // A fixed value: the container holds it but does not dispose of it.
    template <typename T>
    void overrideWithValue(const Provider<T>& provider, std::shared_ptr<T> value) {
        overrideWith<T>(provider, [value](ProviderContainer&) { return value; });
    }

    // Runs every disposal, newest first; a disposal that throws does not stop the others.
    void dispose() {
        if (_disposed) return;
        _disposed = true;
        for (auto it = _creationOrder.rbegin(); it != _creationOrder.rend(); ++it) {
            auto found = _values.find(*it);
            if (found != _values.end() && found->second.dispose) {
                try {
                    found->second.dispose();
                } catch (...) {
                }
            }
        }
        // Values go in the same order, after every disposal has run.
        for (auto it = _creationOrder.rbegin(); it != _creationOrder.rend(); ++it) {
            _values.erase(*it);
        }
        _values.clear();
        _creationOrder.clear();
    }

    bool disposed() const { return _disposed; }

private:
    struct Slot {
        std::shared_ptr<void> value;
        std::function<void()> dispose;
    };
    template <typename T>
    struct OverrideOf {
        typename Provider<T>::Factory create;
        typename Provider<T>::Disposer dispose;
    };

    std::unordered_map<const void*, Slot> _values;
    std::unordered_map<const void*, std::shared_ptr<void>> _overrides;
    std::vector<const void*> _creationOrder;
    bool _disposed = false;
};

}  // namespace quillon
