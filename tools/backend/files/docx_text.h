// docxText: the plain text of an uploaded Word document (DOCX), one line per paragraph, for the
// routes that read files (combining documents). None when the bytes are not a readable DOCX.
// The archive is outside input: ZipReader bounds what it inflates. Pure function; any thread.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quillon::backend {

std::optional<QString> docxText(const QByteArray& bytes);

}  // namespace quillon::backend
