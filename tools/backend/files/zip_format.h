// The record signatures and field values of the ZIP format that ZipWriter writes and ZipReader
// reads (PKWARE APPNOTE): one place, so the two never disagree. Constants only.
#pragma once

#include <QtGlobal>

namespace quillon::backend::zip {

inline constexpr quint32 kLocalHeaderSignature = 0x04034b50;
inline constexpr quint32 kCentralHeaderSignature = 0x02014b50;
inline constexpr quint32 kEndSignature = 0x06054b50;
inline constexpr qsizetype kLocalHeaderSize = 30;
inline constexpr qsizetype kCentralHeaderSize = 46;
inline constexpr qsizetype kEndRecordSize = 22;
inline constexpr quint16 kStored = 0;
inline constexpr quint16 kDeflated = 8;

}  // namespace quillon::backend::zip
