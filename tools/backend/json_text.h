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
inline std::string toStd(const QString& text) { return text.toStdString(); }
inline QString fromStd(const std::string& text) { return QString::fromStdString(text); }

}  // namespace quillon::backend
