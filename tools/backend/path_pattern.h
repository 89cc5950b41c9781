// PathPattern: a route path such as "/api/v1/apps/{appId}/execute", matched segment by segment.
//
// A segment written "{name}" matches any one non-empty segment and captures it, percent-decoded;
// every other segment must match exactly. Routes and script rules each hold one. Plain value.
#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace quillon::backend {

class PathPattern {
public:
    explicit PathPattern(const QString& pattern);

    std::optional<std::map<QString, QString>> match(const QString& path) const;
    const QString& text() const { return _text; }
    bool hasParams() const;
    // Orders two patterns that match the same path: true when this one is the more specific,
    // i.e. it has a literal segment where the other has its first differing parameter.
    bool moreSpecificThan(const PathPattern& other) const;

private:
    struct Segment {
        QString text;  // the literal, or the parameter's name
        bool param = false;
    };
    QString _text;
    std::vector<Segment> _segments;
};

}  // namespace quillon::backend
