/*
 * Keeps the rules in a vector in the order added, so a linear scan from the front decides which
 * one a request gets.
 */
#include "tools/backend/script_book.h"

#include <algorithm>

namespace quillon::backend {

quint64 ScriptBook::add(ScriptRule rule) {
    const quint64 id = _nextId++;
    _rules.push_back({id, std::move(rule)});
    return id;
}

bool ScriptBook::remove(quint64 id) {
    return std::erase_if(_rules, [id](const Entry& e) { return e.id == id; }) > 0;
}

void ScriptBook::clear() {
    _rules.clear();
}

std::optional<ScriptBook::Applied> ScriptBook::take(const QByteArray& method, const QString& path) {
    for (auto it = _rules.begin(); it != _rules.end(); ++it) {
        if (!it->rule.matches(method, path)) continue;
        // Copied before the erase, which destroys the rule: times 1 drops to 0 and is removed,
        // times 2 stays.
        Applied applied{it->id, it->rule};
        if (it->rule.times && --*it->rule.times <= 0) _rules.erase(it);
        return applied;
    }
    return std::nullopt;
}

}  // namespace quillon::backend
