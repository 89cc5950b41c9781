// studioSaveStem: the file-name stem the studios suggest for a document of a title: the title
// trimmed, the characters <>:/\|?* and the double quote turned into "-", then passed through
// safeSaveName (control characters, device names such as "CON", the length); "document" when
// nothing is left. "Q1: Plan/Budget" gives "Q1- Plan-Budget". Pure function; any thread.
#pragma once

#include <QString>

namespace quillon {

QString studioSaveStem(const QString& title);

}  // namespace quillon
