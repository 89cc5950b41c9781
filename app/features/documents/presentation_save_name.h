// presentationSaveStem: the file-name stem the presentation studio suggests for a deck of a
// title (saved, or written for Open): the title trimmed, every character that is not an ASCII
// letter, digit, "_", white space or "-" removed, each run of white space turned into "-", then
// passed through safeSaveName (device names such as "CON" become "CON_", the length is cut at
// kMaxSaveStemUnits); "presentation" when nothing is left. "Q3: Results & Next Steps!" gives
// "Q3-Results-Next-Steps". Pure function; any thread.
#pragma once

#include <QString>

namespace quillon {

QString presentationSaveStem(const QString& title);

}  // namespace quillon
