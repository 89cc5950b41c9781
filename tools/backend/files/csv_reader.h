// parseCsv: the rows of an uploaded CSV text (RFC 4180), header row first: quoted fields may hold
// commas, quotes and line breaks; blank lines are skipped. Pure function; any thread.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace quillon::backend {

std::vector<QStringList> parseCsv(const QString& text);

}  // namespace quillon::backend
