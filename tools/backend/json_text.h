// JSON text helpers shared by the backend's routes and its control endpoints.
//
// Replies are dumped with invalid UTF-8 replaced rather than thrown on, since a test may echo
// arbitrary bytes back; everything else is plain conversion between Qt and std strings.
#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <string>

namespace quillon::backend {

using Json = nlohmann::ordered_json;

QByteArray toJsonBytes(const Json& value);

// Scripts and settings nest a few levels; copying or dumping a value recurses once a level, so
// a body nested deeper than this is refused before it is parsed.
inline constexpr int kMaxJsonDepth = 64;

// Whether the arrays and objects of JSON text nest at most `maxDepth` deep (brackets inside
// strings do not count). A scan of the bytes, without parsing or recursion.
bool jsonDepthWithin(const QByteArray& text, int maxDepth = kMaxJsonDepth);
inline std::string toStd(const QString& text) { return text.toStdString(); }
inline QString fromStd(const std::string& text) { return QString::fromStdString(text); }

}  // namespace quillon::backend
