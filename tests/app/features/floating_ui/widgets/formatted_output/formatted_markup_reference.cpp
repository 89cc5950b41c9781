#include "tests/app/features/floating_ui/widgets/formatted_output/formatted_markup_reference.h"

#include "app/core/kit/text.h"

#include <algorithm>

namespace quillon::reference {

namespace {

// What `.` of the expression grammar does not match.
bool isLineTerminator(QChar c) {
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029;
}

bool isTrimSpace(QChar c) { return isWhiteSpace(c.unicode()); }

QStringView trimmed(QStringView s) {
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isTrimSpace(s[begin])) ++begin;
    while (end > begin && isTrimSpace(s[end - 1])) --end;
    return s.sliced(begin, end - begin);
}

bool hasLineTerminator(QStringView s) { return std::any_of(s.begin(), s.end(), isLineTerminator); }

qsizetype patternSpaceRun(QStringView s, qsizetype from) {
    qsizetype end = from;
    while (end < s.size() && isEcmaWhiteSpace(s[end].unicode())) ++end;
    return end - from;
}

// "^#{1,6}\s+": the heading level (hashes capped at 3), or 0.
int headingLevel(QStringView line, qsizetype& hashes) {
    hashes = 0;
    while (hashes < line.size() && line[hashes] == u'#') ++hashes;
    if (hashes < 1 || hashes > 6 || hashes == line.size() || !isEcmaWhiteSpace(line[hashes].unicode())) return 0;
    return static_cast<int>(std::min<qsizetype>(hashes, 3));
}

// "^\*\*(.+?)\*\*\s*:?\s*$" on a trimmed line. A trimmed line ends in a character that is not
// white space, so the closing "**" either ends the line or stands just before the white space
// that precedes a final colon: one candidate each way, and they exclude each other.
bool matchBoldHeading(QStringView line, QStringView& inner) {
    const qsizetype n = line.size();
    if (n < 5 || line[0] != u'*' || line[1] != u'*') return false;
    qsizetype close = -1;
    if (line[n - 1] == u':') {
        qsizetype s = n - 1;
        while (s > 0 && isEcmaWhiteSpace(line[s - 1].unicode())) --s;
        if (s >= 2 && line[s - 2] == u'*' && line[s - 1] == u'*') close = s - 2;
    } else if (line[n - 2] == u'*' && line[n - 1] == u'*') {
        close = n - 2;
    }
    if (close < 3) return false;
    inner = line.sliced(2, close - 2);
    return !hasLineTerminator(inner);
}

// "^(-{3,}|\*{3,}|_{3,})$"
bool isHorizontalRule(QStringView line) {
    if (line.size() < 3) return false;
    const QChar c = line[0];
    if (c != u'-' && c != u'*' && c != u'_') return false;
    return std::all_of(line.begin(), line.end(), [c](QChar x) { return x == c; });
}

// The rest of "^<marker>\s+(.*)$" once the marker (ending before `from`) has matched.
bool matchItemRest(QStringView line, qsizetype from, QStringView& item) {
    const qsizetype space = patternSpaceRun(line, from);
    if (space == 0) return false;
    const QStringView rest = line.sliced(from + space);
    if (hasLineTerminator(rest)) return false;
    item = trimmed(rest);
    return true;
}

// "^[-*•]\s+(.*)$"
bool matchBullet(QStringView line, QStringView& item) {
    if (line.isEmpty()) return false;
    const char16_t c = line[0].unicode();
    if (c != u'-' && c != u'*' && c != 0x2022) return false;
    return matchItemRest(line, 1, item);
}

// "^(\d+)[.)]\s+(.*)$", with ASCII digits only.
bool matchNumbered(QStringView line, QStringView& item) {
    qsizetype digits = 0;
    while (digits < line.size() && line[digits] >= u'0' && line[digits] <= u'9') ++digits;
    if (digits == 0 || digits == line.size()) return false;
    if (line[digits] != u'.' && line[digits] != u')') return false;
    return matchItemRest(line, digits + 1, item);
}

// "^[:\-\s|]+$"
bool isSeparatorRow(QStringView s) {
    if (s.isEmpty()) return false;
    return std::all_of(s.begin(), s.end(),
                       [](QChar c) { return c == u':' || c == u'-' || c == u'|' || isEcmaWhiteSpace(c.unicode()); });
}

QString joinWithSpaces(const std::vector<QStringView>& parts) {
    qsizetype total = 0;
    for (const auto& p : parts) total += p.size() + 1;
    QString joined;
    joined.reserve(total);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) joined += u' ';
        joined += parts[i];
    }
    return joined;
}

bool startsWithFence(QStringView line) { return line.startsWith(u"```"); }

// One raw line: its place in the input, without the LF and without the CR of a CR LF pair.
struct RawLine {
    qsizetype start = 0;
    qsizetype length = 0;
};

enum class RunKind { none, paragraph, bullets, numbered };

// One pass over the lines. Besides the blocks it notes the last place where the input could be
// cut so that both sides parse independently: the start of a finished line that begins a block
// of its own, or the end of a finished last line after which nothing is open. Only finished
// lines (followed by a line feed) count, because text appended to an unfinished one can change
// what it is and whether it closes what came before.
class Parser {
public:
    explicit Parser(QStringView text) : _text(text) {}

    FormattedMarkupParse run() {
        splitLines();
        qsizetype i = 0;
        const qsizetype count = static_cast<qsizetype>(_lines.size());
        while (i < count) i = step(i);
        if (_lastFinished && _idle) settle(_nextSegmentStart);
        closeRun();
        return std::move(_result);
    }

private:
    void splitLines() {
        qsizetype begin = 0;
        qsizetype end = _text.size();
        while (begin < end && isTrimSpace(_text[begin])) ++begin;
        while (end > begin && isTrimSpace(_text[end - 1])) --end;
        if (begin == end) return;
        qsizetype start = begin;
        while (true) {
            const qsizetype lf = _text.indexOf(u'\n', start);
            if (lf < 0 || lf >= end) {
                _lines.push_back({start, end - start});
                break;
            }
            const qsizetype rawEnd = lf > start && _text[lf - 1] == u'\r' ? lf - 1 : lf;
            _lines.push_back({start, rawEnd - start});
            start = lf + 1;
        }
        const qsizetype lf = _text.indexOf(u'\n', end);
        _lastFinished = lf >= 0;
        _nextSegmentStart = lf + 1;
    }

    QStringView raw(qsizetype i) const { return _text.sliced(_lines[i].start, _lines[i].length); }
    QStringView line(qsizetype i) const { return trimmed(raw(i)); }
    bool finished(qsizetype i) const { return i + 1 < static_cast<qsizetype>(_lines.size()) || _lastFinished; }

    void settle(qsizetype length) {
        _result.settledLength = length;
        _result.settledBlockCount = static_cast<qsizetype>(_result.blocks.size());
    }

    // Line `i` begins a block of its own: what came before it is final once the line is.
    void beginBlock(qsizetype i) {
        closeRun();
        if (i > 0 && finished(i)) settle(_lines[i].start);
    }

    void closeRun() {
        switch (_run) {
        case RunKind::none:
            break;
        case RunKind::paragraph:
            append({.kind = FormattedBlockKind::paragraph, .text = trimmed(joinWithSpaces(_parts)).toString()});
            break;
        case RunKind::bullets:
        case RunKind::numbered: {
            QStringList items;
            items.reserve(static_cast<qsizetype>(_parts.size()));
            for (const auto& p : _parts) items.append(p.toString());
            append({.kind = _run == RunKind::bullets ? FormattedBlockKind::bullets : FormattedBlockKind::numbered,
                    .items = std::move(items)});
            break;
        }
        }
        _run = RunKind::none;
        _parts.clear();
    }

    void append(FormattedBlock block) { _result.blocks.push_back(std::move(block)); }

    void addToRun(qsizetype i, RunKind kind, QStringView part) {
        if (_run != kind) {
            beginBlock(i);
            _run = kind;
        }
        _parts.push_back(part);
        _idle = false;
    }

    // Processes the line at `i` and returns the index of the next line to process.
    qsizetype step(qsizetype i) {
        const QStringView text = line(i);
        _idle = true;
        if (text.isEmpty()) {
            beginBlock(i);
            return i + 1;
        }
        if (startsWithFence(text)) return code(i);
        qsizetype hashes = 0;
        if (const int level = headingLevel(text, hashes); level > 0) {
            beginBlock(i);
            append({.kind = FormattedBlockKind::heading,
                    .text = trimmed(text.sliced(hashes)).toString(),
                    .level = level});
            return i + 1;
        }
        QStringView inner;
        if (matchBoldHeading(text, inner)) {
            beginBlock(i);
            append({.kind = FormattedBlockKind::heading, .text = trimmed(inner).toString(), .level = 3});
            return i + 1;
        }
        if (isHorizontalRule(text)) {
            beginBlock(i);
            return i + 1;
        }
        if (text.startsWith(u'|') && text.endsWith(u'|')) return table(i);
        QStringView item;
        if (matchBullet(text, item)) {
            addToRun(i, RunKind::bullets, item);
            return i + 1;
        }
        if (matchNumbered(text, item)) {
            addToRun(i, RunKind::numbered, item);
            return i + 1;
        }
        if (text.startsWith(u'>')) return quote(i);
        addToRun(i, RunKind::paragraph, text);
        return i + 1;
    }

    qsizetype code(qsizetype i) {
        beginBlock(i);
        const qsizetype count = static_cast<qsizetype>(_lines.size());
        qsizetype j = i + 1;
        QString body;
        for (; j < count; ++j) {
            if (startsWithFence(line(j))) break;
            if (j > i + 1) body += u'\n';
            body += raw(j);
        }
        append({.kind = FormattedBlockKind::code, .text = std::move(body)});
        if (j == count) {
            _idle = false;  // no closing fence yet: appended lines still belong to the code
            return j;
        }
        return j + 1;
    }

    qsizetype table(qsizetype i) {
        beginBlock(i);
        const qsizetype count = static_cast<qsizetype>(_lines.size());
        QList<QStringList> rows;
        qsizetype j = i;
        for (; j < count; ++j) {
            QStringView text = line(j);
            if (!text.startsWith(u'|')) break;
            text = text.sliced(1);
            if (text.endsWith(u'|')) text.chop(1);
            if (isSeparatorRow(text)) continue;
            QStringList row;
            qsizetype from = 0;
            while (true) {
                const qsizetype bar = text.indexOf(u'|', from);
                row.append(trimmed(text.sliced(from, (bar < 0 ? text.size() : bar) - from)).toString());
                if (bar < 0) break;
                from = bar + 1;
            }
            rows.append(std::move(row));
        }
        if (!rows.isEmpty()) append({.kind = FormattedBlockKind::table, .rows = std::move(rows)});
        _idle = false;  // another table line may follow
        return j;
    }

    qsizetype quote(qsizetype i) {
        beginBlock(i);
        const qsizetype count = static_cast<qsizetype>(_lines.size());
        std::vector<QStringView> parts;
        qsizetype j = i;
        for (; j < count; ++j) {
            QStringView text = line(j);
            if (!text.startsWith(u'>')) break;
            text = text.sliced(1);
            if (!text.isEmpty() && isEcmaWhiteSpace(text[0].unicode())) text = text.sliced(1);
            parts.push_back(text);
        }
        append({.kind = FormattedBlockKind::quote, .text = trimmed(joinWithSpaces(parts)).toString()});
        _idle = false;  // another quote line may follow
        return j;
    }

    QStringView _text;
    std::vector<RawLine> _lines;
    bool _lastFinished = false;
    qsizetype _nextSegmentStart = 0;
    bool _idle = true;
    RunKind _run = RunKind::none;
    std::vector<QStringView> _parts;
    FormattedMarkupParse _result;
};

// The first position at or after a start where a predicate holds, remembered so that a scan
// whose starts only move forward stays linear.
template <typename Predicate>
class NextFinder {
public:
    NextFinder(QStringView s, Predicate predicate) : _s(s), _predicate(predicate) {}

    // s.size() when there is none.
    qsizetype from(qsizetype start) {
        if (_known && start >= _from && start <= _found) return _found;
        qsizetype q = start;
        while (q < _s.size() && !_predicate(_s, q)) ++q;
        _known = true;
        _from = start;
        _found = q;
        return q;
    }

private:
    QStringView _s;
    Predicate _predicate;
    bool _known = false;
    qsizetype _from = 0;
    qsizetype _found = 0;
};

bool doubled(QStringView s, qsizetype q, QChar c) { return s[q] == c && q + 1 < s.size() && s[q + 1] == c; }

// A marker character that is neither preceded nor followed by another of its kind.
bool single(QStringView s, qsizetype q, QChar c) {
    return s[q] == c && (q == 0 || s[q - 1] != c) && (q + 1 == s.size() || s[q + 1] != c);
}

// The matches of "(\*\*(.+?)\*\*|__(.+?)__|(?<!\*)\*(?!\*)(.+?)(?<!\*)\*(?!\*)|
// (?<!_)_(?!_)(.+?)(?<!_)_(?!_)|`([^`]+)`|\[([^\]]+)\]\(([^)]+)\))", left to right. Each lazy
// `(.+?)` ends at the first closing marker after at least one character, and only if no line
// terminator comes before it; `[^`]+` and the bracket classes cross line terminators.
class InlineScanner {
public:
    explicit InlineScanner(QStringView s) : _s(s) {}

    struct Match {
        qsizetype begin = 0;
        qsizetype end = 0;
        QStringView inner;
        InlineMark mark = InlineMark::none;
    };

    // The first match starting at or after `from`, or one with begin == s.size().
    Match next(qsizetype from) {
        for (qsizetype p = from; p < _s.size(); ++p) {
            if (Match m; matchAt(p, m)) return m;
        }
        return {_s.size(), _s.size(), {}, InlineMark::none};
    }

    // Whether "\[[^\]]+\]\([^)]+\)" matches at p.
    bool linkAt(qsizetype p, Match& m) {
        if (_s[p] != u'[') return false;
        const qsizetype close = _closeBracket.from(p + 1);
        if (close >= _s.size() || close < p + 2 || close + 1 >= _s.size() || _s[close + 1] != u'(') return false;
        const qsizetype paren = _closeParen.from(close + 2);
        if (paren >= _s.size() || paren < close + 3) return false;
        m = {p, paren + 1, _s.sliced(p + 1, close - p - 1), InlineMark::link};
        return true;
    }

private:
    bool matchAt(qsizetype p, Match& m) {
        const QChar c = _s[p];
        if (c == u'*' || c == u'_') {
            auto& pairs = c == u'*' ? _doubleStar : _doubleUnderscore;
            auto& singles = c == u'*' ? _singleStar : _singleUnderscore;
            if (doubled(_s, p, c)) {
                const qsizetype close = pairs.from(p + 3);
                if (close < _s.size() && _terminator.from(p + 2) >= close) {
                    m = {p, close + 2, _s.sliced(p + 2, close - p - 2), InlineMark::bold};
                    return true;
                }
                return false;  // the single form needs a lone marker, and this one is doubled
            }
            if ((p > 0 && _s[p - 1] == c) || p + 1 >= _s.size()) return false;
            const qsizetype close = singles.from(p + 2);
            if (close < _s.size() && _terminator.from(p + 1) >= close) {
                m = {p, close + 1, _s.sliced(p + 1, close - p - 1), InlineMark::italic};
                return true;
            }
            return false;
        }
        if (c == u'`') {
            const qsizetype close = _backquote.from(p + 1);
            if (close >= _s.size() || close < p + 2) return false;
            m = {p, close + 1, _s.sliced(p + 1, close - p - 1), InlineMark::code};
            return true;
        }
        return linkAt(p, m);
    }

    using Test = bool (*)(QStringView, qsizetype);
    QStringView _s;
    NextFinder<Test> _terminator{_s, [](QStringView s, qsizetype q) { return isLineTerminator(s[q]); }};
    NextFinder<Test> _doubleStar{_s, [](QStringView s, qsizetype q) { return doubled(s, q, u'*'); }};
    NextFinder<Test> _doubleUnderscore{_s, [](QStringView s, qsizetype q) { return doubled(s, q, u'_'); }};
    NextFinder<Test> _singleStar{_s, [](QStringView s, qsizetype q) { return single(s, q, u'*'); }};
    NextFinder<Test> _singleUnderscore{_s, [](QStringView s, qsizetype q) { return single(s, q, u'_'); }};
    NextFinder<Test> _backquote{_s, [](QStringView s, qsizetype q) { return s[q] == u'`'; }};
    NextFinder<Test> _closeBracket{_s, [](QStringView s, qsizetype q) { return s[q] == u']'; }};
    NextFinder<Test> _closeParen{_s, [](QStringView s, qsizetype q) { return s[q] == u')'; }};
};

// "\*\*|__|`|(?<!\*)\*(?!\*)|(?<!_)_(?!_)|\[[^\]]+\]\([^)]+\)" finds something. Any asterisk is
// either part of a pair or single, so every asterisk, underscore and backquote counts.
bool hasMarker(QStringView s) {
    bool bracket = false;
    for (const QChar c : s) {
        if (c == u'*' || c == u'_' || c == u'`') return true;
        bracket = bracket || c == u'[';
    }
    if (!bracket) return false;
    InlineScanner scanner(s);
    for (qsizetype p = 0; p < s.size(); ++p) {
        if (InlineScanner::Match m; scanner.linkAt(p, m)) return true;
    }
    return false;
}

std::vector<QStringView> words(QStringView s) {
    std::vector<QStringView> found;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= s.size(); ++i) {
        const bool space = i == s.size() || isEcmaWhiteSpace(s[i].unicode());
        if (space && start >= 0) {
            found.push_back(s.sliced(start, i - start));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return found;
}

}  // namespace

FormattedMarkupParse parseFormattedMarkup(QStringView text) { return Parser(text).run(); }

std::vector<FormattedBlock> parseFormattedBlocks(QStringView text) { return Parser(text).run().blocks; }

InlineSpans inlineSpans(QStringView text) {
    InlineSpans spans;
    InlineScanner scanner(text);
    qsizetype at = 0;
    while (at < text.size()) {
        const InlineScanner::Match m = scanner.next(at);
        if (m.begin > at) spans.push_back({text.sliced(at, m.begin - at).toString(), InlineMark::none});
        if (m.begin == text.size()) break;
        spans.push_back({m.inner.toString(), m.mark});
        at = m.end;
    }
    if (spans.empty()) spans.push_back({QString(), InlineMark::none});
    return spans;
}

InlineSpans titleAwareSpans(QStringView text) {
    if (hasMarker(text)) return inlineSpans(text);
    // "^([^:]{2,80}):\s+(\S.*)$"
    const qsizetype colon = text.indexOf(u':');
    constexpr qsizetype kMinTitleChars = 2;
    constexpr qsizetype kMaxTitleChars = 80;
    if (colon >= kMinTitleChars && colon <= kMaxTitleChars) {
        const qsizetype space = patternSpaceRun(text, colon + 1);
        const QStringView rest = text.sliced(colon + 1 + space);
        const QStringView label = text.first(colon);
        if (space > 0 && !rest.isEmpty() && !hasLineTerminator(rest) && looksLikeTitle(label)) {
            return {{label.toString(), InlineMark::bold}, {QStringLiteral(": ").append(rest), InlineMark::none}};
        }
    }
    return inlineSpans(text);
}

bool looksLikeTitle(QStringView candidate) {
    constexpr std::size_t kMaxTitleWords = 12;
    if (candidate.contains(u'.')) return false;
    if (candidate.toString().toLower().startsWith(QLatin1String("http"))) return false;
    const std::size_t count = words(candidate).size();
    return count >= 1 && count <= kMaxTitleWords;
}

}  // namespace quillon::reference
