/*
 * Keeps JSON in nested maps, install key first and area name second, and numbers new records from
 * one counter.
 */
#include "tools/backend/memory_store.h"

namespace quillon::backend {

// The reference stays valid while other keys and areas are added, since std::map does not move its
// nodes, but not past clear().
Json& MemoryStore::area(const QString& installKey, const std::string& area) {
    Json& value = _data[installKey][area];
    // A fresh entry starts as JSON null.
    if (value.is_null()) value = Json::object();
    return value;
}

const Json* MemoryStore::findArea(const QString& installKey, const std::string& area) const {
    const auto install = _data.find(installKey);
    if (install == _data.end()) return nullptr;
    const auto it = install->second.find(area);
    return it == install->second.end() ? nullptr : &it->second;
}

QStringList MemoryStore::installKeys() const {
    QStringList keys;
    for (const auto& [key, areas] : _data) keys.append(key);
    return keys;
}

std::string MemoryStore::newId(std::string_view prefix) {
    return std::string(prefix) + "-" + std::to_string(_nextId++);
}

void MemoryStore::clear() {
    // Ids keep counting, so an id from before the reset never names a new record.
    _data.clear();
}

}  // namespace quillon::backend
