// ScriptBook: the scripted behaviours in force, consulted for every request but the control ones.
//
// Rules are tried in the order they were added; the first that matches and has uses left
// applies, and a rule whose uses run out is dropped. So two one-shot rules for one path answer
// the first and the second request in that order, and an "always" rule added first shadows
// later ones for the same path. Owned by StandInBackend; used on the backend's one thread.
#pragma once

#include "tools/backend/script_rule.h"

#include <QtGlobal>

#include <optional>
#include <vector>

namespace quillon::backend {

class ScriptBook {
public:
    // Returns the rule's id, which the request log records when the rule applies.
    quint64 add(ScriptRule rule);
    bool remove(quint64 id);
    void clear();

    // The rule that applies to a request, with its id for the log.
    struct Applied {
        quint64 id = 0;
        ScriptRule rule;
    };
    // Consumes one use of the first matching rule.
    std::optional<Applied> take(const QByteArray& method, const QString& path);

    std::size_t size() const { return _rules.size(); }

private:
    struct Entry {
        quint64 id;
        ScriptRule rule;
    };
    std::vector<Entry> _rules;
    quint64 _nextId = 1;
};

}  // namespace quillon::backend
