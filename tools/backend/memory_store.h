// MemoryStore: the stand-in backend's data, kept in memory per installation and per area.
//
// The real backend keys a user's data by the X-Vornik-Install header; here each install key has
// one JSON object per area ("personal_apps", "meetings", ...) that the area's routes shape as
// they like. Requests without the header share the empty key. newId hands out ids that are
// unique for the life of the backend. Owned by StandInBackend; used on the backend's one thread.
#pragma once

#include "tools/backend/json_text.h"

#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <string_view>

namespace quillon::backend {

class MemoryStore {
public:
    // The area's object for that install key, created empty on first use.
    Json& area(const QString& installKey, const std::string& area);
    // Null when nothing was stored yet, so reads do not create entries.
    const Json* findArea(const QString& installKey, const std::string& area) const;
    QStringList installKeys() const;

    // "<prefix>-<n>", n counting from 1 across all prefixes.
    std::string newId(std::string_view prefix);

    void clear();

private:
    std::map<QString, std::map<std::string, Json>> _data;
    quint64 _nextId = 1;
};

}  // namespace quillon::backend
