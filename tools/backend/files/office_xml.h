// The XML text of the stand-in's office files: the declaration every part starts with, and
// escaping that also leaves out the characters XML 1.0 cannot carry at all (control characters,
// unpaired surrogates), so a user's text can never make a part unreadable. Pure functions; any
// thread.
#pragma once

#include <QString>

namespace quillon::backend {

inline constexpr char kOfficeXmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// `text` with &, <, > and " escaped and the characters XML cannot carry removed.
QString xmlEscaped(const QString& text);

}  // namespace quillon::backend
