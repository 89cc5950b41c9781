// The light mark-up in which the backend writes every text meant for display: its blocks
// (headings, paragraphs, lists, pipe tables, fenced code, quotes) and the inline marks inside
// a block (bold, italic, code, links, title spans).
//
// Pure functions over whole texts; no state survives a call, every text is accepted and none
// fails. Any thread. Only the formatted output view draws the results; other callers (export,
// tests) may read them.
//
// The expressions of the grammar are matched by hand rather than with QRegularExpression: PCRE2
// and the grammar disagree on what `\s` is (here it includes the Unicode spaces, U+FEFF and the
// line terminators) and on what `.` stops at (LF, CR, U+2028 and U+2029). All positions are
// UTF-16 code units, as the grammar has them.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>

#include <vector>

namespace quillon {

enum class FormattedBlockKind { heading, paragraph, bullets, numbered, table, code, quote };

// One block of parsed mark-up. Built by the parser; callers read it and own every list in it.
// The short texts of a block (its items, its cells) may share one heap block, as copies of one
// string would: it goes when the last of them does.
struct FormattedBlock {
    FormattedBlockKind kind = FormattedBlockKind::paragraph;
    // The heading, paragraph, code or quote text; empty for bullets, numbered and table.
    QString text = {};
    // 1, 2 or 3 for a heading; 1 for every other kind.
    int level = 1;
    // The entries of a bullets or numbered block, in order (the source's numbers are dropped).
    QStringList items = {};
    // The rows of a table, the first being the header; rows may differ in length.
    QList<QStringList> rows = {};

    bool operator==(const FormattedBlock&) const = default;
};

// The blocks of `text` in reading order.
std::vector<FormattedBlock> parseFormattedBlocks(QStringView text);

// The blocks of `text`, and how much of it no appended text can change: the first
// `settledBlockCount` blocks are exactly the blocks of `text.left(settledLength)`, and for any
// `more`, the blocks of `text + more` are those blocks followed by the blocks of
// `text.mid(settledLength) + more`. A streaming owner parses only the rest on each delta.
struct FormattedMarkupParse {
    std::vector<FormattedBlock> blocks;
    qsizetype settledBlockCount = 0;
    qsizetype settledLength = 0;
};
FormattedMarkupParse parseFormattedMarkup(QStringView text);

// What an inline mark does to its run; `link` is a label shown underlined, its target dropped.
enum class InlineMark { none, bold, italic, code, link };

// One styled run of a block's text, markers removed.
struct InlineSpan {
    QString text = {};
    InlineMark mark = InlineMark::none;

    bool operator==(const InlineSpan&) const = default;
};

// The runs of one text. Nearly every text is one or two runs (a table cell, a plain line, a bold
// title and the rest) and a marked sentence a handful (a bold term, a code name and a link with
// the plain text between them); up to eight live in place: the texts of an answer are many and
// short, and a heap block for each list of runs cost as much as the scan that finds them.
using InlineSpans = QVarLengthArray<InlineSpan, 8>;

// The runs of `text` with the inline marks applied; marks do not nest (the inner text of a
// mark is kept as typed). Never empty: a text without marks, even an empty one, is one run,
// which shares `text` itself. The runs of a marked text share one heap block between them.
InlineSpans inlineSpans(const QString& text);

// The runs of a paragraph or list item: a short label before a colon becomes a bold title run
// followed by ": " and the rest, when the text has no marker at all and the label passes
// looksLikeTitle; otherwise the same as inlineSpans.
InlineSpans titleAwareSpans(const QString& text);

// Whether the text before a colon may be shown as a bold title: no full stop, not a web
// address, 1 to 12 words.
bool looksLikeTitle(QStringView candidate);

}  // namespace quillon
