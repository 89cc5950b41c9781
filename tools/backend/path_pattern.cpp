/*
 * Matches URL paths against patterns such as "/a/{id}" one segment at a time and ranks patterns by
 * where their literals stand.
 */
#include "tools/backend/path_pattern.h"

#include <QUrl>

#include <algorithm>

namespace quillon::backend {

PathPattern::PathPattern(const QString& pattern) : _text(pattern) {
    // A leading '/' gives an empty first segment in pattern and path alike, so the two line up.
    for (const QString& part : pattern.split(u'/')) {
        // The size test leaves "{}" a literal.
        if (part.size() > 2 && part.startsWith(u'{') && part.endsWith(u'}')) {
            _segments.push_back({part.mid(1, part.size() - 2), true});
        } else {
            _segments.push_back({part, false});
        }
    }
}

std::optional<std::map<QString, QString>> PathPattern::match(const QString& path) const {
    const QStringList parts = path.split(u'/');
    if (parts.size() != static_cast<qsizetype>(_segments.size())) return std::nullopt;
    std::map<QString, QString> params;
    for (std::size_t i = 0; i < _segments.size(); ++i) {
        const QString& part = parts[static_cast<qsizetype>(i)];
        const Segment& segment = _segments[i];
        if (segment.param) {
            if (part.isEmpty()) return std::nullopt;
            // Decoded after the split, so "a%2Fb" stays one segment and yields "a/b".
            params[segment.text] = QUrl::fromPercentEncoding(part.toUtf8());
        } else if (part != segment.text) {
            return std::nullopt;
        }
    }
    return params;
}

bool PathPattern::hasParams() const {
    return std::any_of(_segments.begin(), _segments.end(), [](const Segment& s) { return s.param; });
}

bool PathPattern::moreSpecificThan(const PathPattern& other) const {
    const std::size_t n = std::min(_segments.size(), other._segments.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The first differing segment decides: "/a/b" beats "/a/{id}". Patterns of the same shape
        // rank equal.
        if (_segments[i].param != other._segments[i].param) return !_segments[i].param;
    }
    return false;
}

}  // namespace quillon::backend
