// The few text patterns the context router decides by, written out as plain scans.
//
// They follow the JavaScript expression rules the router is defined by: word characters and word
// boundaries are ASCII only ([A-Za-z0-9_]), white space is the JavaScript `\s` set
// (isEcmaWhiteSpace), and every test works on UTF-16 units. None of them folds case: callers pass
// text already lowered where a pattern is meant to ignore case.
//
// Scans rather than regular expressions because the router runs as the category menu opens and
// on every keystroke in the command palette: compiling and JIT-compiling a dozen expressions
// there cost the first open about a megabyte of code and JIT memory, and every match a copy of
// the input. Pure functions; any thread.
#pragma once

#include <QString>
#include <QStringView>

#include <initializer_list>

namespace quillon {

// Whether one of `phrases` stands in `text` as whole words: with no ASCII word character right
// before it or right after it. Each phrase is matched literally (a space matches U+0020 only).
bool containsWords(QStringView text, std::initializer_list<QStringView> phrases);

// Lowered text that reads as an e-mail: "subject" or "from" starting a word, then any white
// space and a colon, or "dear" starting a word, then white space and a word character.
bool looksLikeEmailText(QStringView lowered);

// Lowered text that reads as meeting notes: "attendees" starting a word, then any white space and
// a colon, or one of the words "agenda", "meeting notes", "action items".
bool looksLikeMeetingText(QStringView lowered);

// The first file extension in a window title: the letters and digits after a dot, two to five of
// them, with no word character right after; "" when there is none. As written in the title.
QString firstFileExtension(QStringView windowTitle);

}  // namespace quillon
