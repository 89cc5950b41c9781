// safeSaveName: the one guard for a file name suggested to a save dialog or used on disk when the
// name came from the backend or from the user's text.
//
// Keeps only the last path component (after the last "/" or "\"), turns control characters and
// the characters Windows refuses in names (<>:"|?*) into "-", drops leading and trailing dots
// and spaces, adds "_" after a reserved device name (CON, PRN, AUX, NUL, COM1–COM9, LPT1–LPT9, in
// any case, alone or before a dot: "nul.txt" becomes "nul_.txt") and cuts the stem to
// kMaxSaveStemUnits UTF-16 units without splitting a surrogate pair. Adds no extension; a short
// extension already in the name is kept after the cut. Answers an empty text when nothing is
// left, so the caller chooses its own fallback. Pure function; any thread.
#pragma once

#include <QString>

namespace quillon {

inline constexpr int kMaxSaveStemUnits = 100;

QString safeSaveName(const QString& name);

}  // namespace quillon
