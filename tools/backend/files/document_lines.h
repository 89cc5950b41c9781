// DocumentLine: one line of a rendered document's text as the Word and PDF writers lay it out:
// "#", "##" and "###" (or deeper) lines are headings of levels 1 to 3, "- " lines bullets,
// "1. " lines numbered items, pipe tables ("| a | b |", with "|---|---|" separator rows, which are
// skipped) rows of cells, and every other non-blank line a plain paragraph. Blank lines end a
// list or a table and are otherwise dropped. Pure functions; any thread.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace quillon::backend {

struct DocumentLine {
    enum class Kind { heading, bullet, numbered, tableRow, plain };

    Kind kind = Kind::plain;
    // 1 to 3 for headings, 0 otherwise.
    int level = 0;
    // Without its marker; may still hold "**bold**" runs.
    QString text;
    // True on the first item of each run of numbered items, so numbering restarts there.
    bool startsList = false;
    // A table row's cells, trimmed, each of which may hold "**bold**" runs; rows of one table
    // may differ in length.
    QStringList cells;
    // True on the first row of each table: its header, and where a new table begins.
    bool startsTable = false;
};

std::vector<DocumentLine> documentLines(const QString& text);

// A "**bold**" run of a line.
struct TextRun {
    QString text;
    bool bold = false;
};

// The runs of `text`, split on "**"; an unpaired "**" stays as text.
std::vector<TextRun> textRuns(const QString& text);

}  // namespace quillon::backend
