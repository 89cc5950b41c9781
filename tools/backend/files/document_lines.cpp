/*
 * Turns document text into typed lines, and a line's text into plain and bold runs. documentLines
 * goes through the text once, carrying two pieces of state between lines: whether a numbered list
 * is open and whether a table is open and already has a row. Those decide which entries are marked
 * as starting a list or a table. Bold markers are left in the text and cells for textRuns to split
 * later.
 */
#include "tools/backend/files/document_lines.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace quillon::backend {

namespace {

constexpr int kDeepestHeading = 3;

}  // namespace

std::vector<DocumentLine> documentLines(const QString& text) {
    static const QRegularExpression numberedItem(QStringLiteral("^\\d+[.)]\\s+(.*)$"));
    static const QRegularExpression heading(QStringLiteral("^(#+)\\s+(.*)$"));
    static const QRegularExpression separatorRow(QStringLiteral("^[:\\-\\s|]+$"));
    std::vector<DocumentLine> out;
    bool inNumbered = false;
    bool inTable = false;
    bool tableHasRows = false;
    QString normalised = text;
    // Must come before the lone "\r" is replaced, or each "\r\n" would become two breaks and the
    // blank line between would end every list and table.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(u'\r', u'\n');
    for (const QString& raw : normalised.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) {
            inNumbered = false;
            inTable = false;
            tableHasRows = false;
            continue;
        }
        // A table starts at a line with a pipe at both ends and goes on while lines start with one.
        inTable = line.startsWith(u'|') && (inTable || line.endsWith(u'|'));
        if (!inTable) tableHasRows = false;
        DocumentLine entry;
        if (inTable) {
            inNumbered = false;
            QString inner = line.mid(1);
            if (inner.endsWith(u'|')) inner.chop(1);
            // Skipped before tableHasRows is set, so a separator above the first row does not take
            // the header mark from it.
            if (separatorRow.match(inner).hasMatch()) continue;
            entry.kind = DocumentLine::Kind::tableRow;
            for (const QString& cell : inner.split(u'|')) entry.cells.append(cell.trimmed());
            entry.startsTable = !tableHasRows;
            tableHasRows = true;
        } else if (const auto m = heading.match(line); m.hasMatch()) {
            entry.kind = DocumentLine::Kind::heading;
            // "#####" is capped to level 3.
            entry.level = std::min(static_cast<int>(m.capturedLength(1)), kDeepestHeading);
            entry.text = m.captured(2).trimmed();
        } else if (line.startsWith(QStringLiteral("- ")) || line.startsWith(QStringLiteral("* "))) {
            entry.kind = DocumentLine::Kind::bullet;
            entry.text = line.mid(2).trimmed();
        } else if (const auto n = numberedItem.match(line); n.hasMatch()) {
            entry.kind = DocumentLine::Kind::numbered;
            entry.text = n.captured(1).trimmed();
            entry.startsList = !inNumbered;
        } else {
            entry.text = line;
        }
        // Any other kind of line closes the list, so a numbered item after a bullet starts a new
        // one.
        inNumbered = entry.kind == DocumentLine::Kind::numbered;
        out.push_back(std::move(entry));
    }
    return out;
}

std::vector<TextRun> textRuns(const QString& text) {
    const QStringList pieces = text.split(QStringLiteral("**"));
    std::vector<TextRun> runs;
    // An odd count of markers leaves the last one unpaired: it and what follows stay plain.
    const qsizetype paired = pieces.size() % 2 == 1 ? pieces.size() : pieces.size() - 1;
    for (qsizetype i = 0; i < paired; ++i) {
        // Pieces at odd positions lie between two markers: "a**b**c" gives a plain, b bold, c
        // plain. Empty pieces make no run.
        if (!pieces[i].isEmpty()) runs.push_back({pieces[i], i % 2 == 1});
    }
    if (paired < pieces.size()) {
        const QString rest = QStringLiteral("**") + pieces.back();
        // Joins the unpaired rest to a plain run before it: "a**b" gives the single run "a**b".
        // After a bold run it needs a run of its own.
        if (!runs.empty() && !runs.back().bold) {
            runs.back().text += rest;
        } else {
            runs.push_back({rest, false});
        }
    }
    return runs;
}

}  // namespace quillon::backend
