#include "app/features/floating_ui/widgets/formatted_output/formatted_output_markup.h"

#include "app/core/kit/text.h"

#include <algorithm>

namespace quillon {

namespace {

// What `.` of the expression grammar does not match.
inline bool isLineTerminator(QChar c) {
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029;
}

// The white-space tests run on nearly every character of a text, and almost every character is
// ASCII: answering those inline (TAB to CR and the space are the only ASCII members of either
// set) leaves the full tables of text.h for the rest.
inline bool isAsciiSpace(char16_t u) { return u == u' ' || (u >= u'\t' && u <= u'\r'); }

inline bool isTrimSpace(QChar c) {
    const char16_t u = c.unicode();
    return u < 0x80 ? isAsciiSpace(u) : isWhiteSpace(u);
}

inline bool isPatternSpace(QChar c) {
    const char16_t u = c.unicode();
    return u < 0x80 ? isAsciiSpace(u) : isEcmaWhiteSpace(u);
}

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
    while (end < s.size() && isPatternSpace(s[end])) ++end;
    return end - from;
}

// "^#{1,6}\s+": the heading level (hashes capped at 3), or 0.
int headingLevel(QStringView line, qsizetype& hashes) {
    hashes = 0;
    while (hashes < line.size() && line[hashes] == u'#') ++hashes;
    if (hashes < 1 || hashes > 6 || hashes == line.size() || !isPatternSpace(line[hashes])) return 0;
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
        while (s > 0 && isPatternSpace(line[s - 1])) --s;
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
                       [](QChar c) { return c == u':' || c == u'-' || c == u'|' || isPatternSpace(c); });
}

// The parts joined with one space, then trimmed. Paragraph lines are trimmed already, so the
// joined text usually needs no trimming and is returned without a second copy.
QString joinTrimmed(const std::vector<QStringView>& parts) {
    qsizetype total = 0;
    for (const auto& p : parts) total += p.size() + 1;
    QString joined;
    joined.reserve(total);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) joined += u' ';
        joined += parts[i];
    }
    const QStringView kept = trimmed(joined);
    if (kept.size() == joined.size()) return joined;
    return kept.toString();
}

bool startsWithFence(QStringView line) { return line.startsWith(u"```"); }

// One raw line: its place in the input, without the LF and without the CR of a CR LF pair,
// and where the next line starts (-1 after the last).
struct RawLine {
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype next = -1;
};

enum class RunKind { none, paragraph, bullets, numbered };

// Answers hold a block for every hundred or so characters; reserving for one every 64 spares
// the block list most of its regrowths and over-reserves little.
constexpr qsizetype kCharsPerBlockGuess = 64;

// One pass over the lines. Besides the blocks it notes the last place where the input could be
// cut so that both sides parse independently: the start of a finished line that begins a block
// of its own, or the end of a finished last line after which nothing is open. Only finished
// lines (followed by a line feed) count, because text appended to an unfinished one can change
// what it is and whether it closes what came before.
class Parser {
public:
    explicit Parser(QStringView text) : _text(text) {}

    FormattedMarkupParse run() {
        _end = _text.size();
        while (_begin < _end && isTrimSpace(_text[_begin])) ++_begin;
        while (_end > _begin && isTrimSpace(_text[_end - 1])) --_end;
        if (_begin == _end) return std::move(_result);
        const qsizetype lf = _text.indexOf(u'\n', _end);
        _lastFinished = lf >= 0;
        _nextSegmentStart = lf + 1;
        _result.blocks.reserve(static_cast<std::size_t>((_end - _begin) / kCharsPerBlockGuess + 1));
        // Lines are found as the parse reaches them rather than split up front: a table of every
        // line would be as large as a fifth of the text, made and freed on every call.
        qsizetype at = _begin;
        while (at >= 0) at = step(lineAt(at));
        if (_lastFinished && _idle) settle(_nextSegmentStart);
        closeRun();
        return std::move(_result);
    }

private:
    // The raw line that starts at `start`.
    RawLine lineAt(qsizetype start) const {
        const qsizetype lf = _text.indexOf(u'\n', start);
        if (lf < 0 || lf >= _end) return {start, _end - start, -1};
        const qsizetype rawEnd = lf > start && _text[lf - 1] == u'\r' ? lf - 1 : lf;
        return {start, rawEnd - start, lf + 1};
    }

    QStringView raw(const RawLine& l) const { return _text.sliced(l.start, l.length); }
    QStringView line(const RawLine& l) const { return trimmed(raw(l)); }
    bool finished(const RawLine& l) const { return l.next >= 0 || _lastFinished; }

    void settle(qsizetype length) {
        _result.settledLength = length;
        _result.settledBlockCount = static_cast<qsizetype>(_result.blocks.size());
    }

    // Line `l` begins a block of its own: what came before it is final once the line is.
    void beginBlock(const RawLine& l) {
        closeRun();
        if (l.start > _begin && finished(l)) settle(l.start);
    }

    void closeRun() {
        switch (_run) {
        case RunKind::none:
            break;
        case RunKind::paragraph:
            append({.kind = FormattedBlockKind::paragraph, .text = joinTrimmed(_parts)});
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

    void addToRun(const RawLine& l, RunKind kind, QStringView part) {
        if (_run != kind) {
            beginBlock(l);
            _run = kind;
        }
        _parts.push_back(part);
        _idle = false;
    }

    // Processes the line `l` and returns where the next line to process starts, or -1.
    qsizetype step(const RawLine& l) {
        const QStringView text = line(l);
        _idle = true;
        if (text.isEmpty()) {
            beginBlock(l);
            return l.next;
        }
        if (startsWithFence(text)) return code(l);
        qsizetype hashes = 0;
        if (const int level = headingLevel(text, hashes); level > 0) {
            beginBlock(l);
            append({.kind = FormattedBlockKind::heading,
                    .text = trimmed(text.sliced(hashes)).toString(),
                    .level = level});
            return l.next;
        }
        QStringView inner;
        if (matchBoldHeading(text, inner)) {
            beginBlock(l);
            append({.kind = FormattedBlockKind::heading, .text = trimmed(inner).toString(), .level = 3});
            return l.next;
        }
        if (isHorizontalRule(text)) {
            beginBlock(l);
            return l.next;
        }
        if (text.startsWith(u'|') && text.endsWith(u'|')) return table(l);
        QStringView item;
        if (matchBullet(text, item)) {
            addToRun(l, RunKind::bullets, item);
            return l.next;
        }
        if (matchNumbered(text, item)) {
            addToRun(l, RunKind::numbered, item);
            return l.next;
        }
        if (text.startsWith(u'>')) return quote(l);
        addToRun(l, RunKind::paragraph, text);
        return l.next;
    }

    qsizetype code(const RawLine& fence) {
        beginBlock(fence);
        _body.clear();
        qsizetype length = 0;
        RawLine l = fence;
        bool closed = false;
        while (l.next >= 0) {
            l = lineAt(l.next);
            if (startsWithFence(line(l))) {
                closed = true;
                break;
            }
            _body.push_back(l);
            length += l.length + 1;
        }
        // Sized first, so a long listing is copied once rather than regrown line by line.
        QString body;
        body.reserve(length);
        for (std::size_t k = 0; k < _body.size(); ++k) {
            if (k > 0) body += u'\n';
            body += raw(_body[k]);
        }
        append({.kind = FormattedBlockKind::code, .text = std::move(body)});
        if (!closed) {
            _idle = false;  // no closing fence yet: appended lines still belong to the code
            return -1;
        }
        return l.next;
    }

    qsizetype table(const RawLine& first) {
        beginBlock(first);
        // The table's lines first, so the lists are sized before they are filled: rows and cells
        // are many and short, and growing each list one entry at a time costs more allocations
        // than the cells do.
        _body.clear();
        qsizetype next = first.start;
        while (next >= 0) {
            const RawLine l = lineAt(next);
            if (!line(l).startsWith(u'|')) break;
            _body.push_back(l);
            next = l.next;
        }
        QList<QStringList> rows;
        rows.reserve(static_cast<qsizetype>(_body.size()));
        for (const RawLine& l : _body) {
            QStringView text = line(l).sliced(1);
            if (text.endsWith(u'|')) text.chop(1);
            if (isSeparatorRow(text)) continue;
            QStringList row;
            row.reserve(text.count(u'|') + 1);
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
        return next;
    }

    qsizetype quote(const RawLine& first) {
        beginBlock(first);
        std::vector<QStringView> parts;
        qsizetype next = first.start;
        while (next >= 0) {
            const RawLine l = lineAt(next);
            QStringView text = line(l);
            if (!text.startsWith(u'>')) break;
            text = text.sliced(1);
            if (!text.isEmpty() && isPatternSpace(text[0])) text = text.sliced(1);
            parts.push_back(text);
            next = l.next;
        }
        append({.kind = FormattedBlockKind::quote, .text = joinTrimmed(parts)});
        _idle = false;  // another quote line may follow
        return next;
    }

    QStringView _text;
    // The trimmed text's bounds.
    qsizetype _begin = 0;
    qsizetype _end = 0;
    bool _lastFinished = false;
    qsizetype _nextSegmentStart = 0;
    bool _idle = true;
    RunKind _run = RunKind::none;
    std::vector<QStringView> _parts;
    // The lines of the code block or table being read; kept between blocks for its capacity.
    std::vector<RawLine> _body;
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

// Only "*", "_", "`" and "[" can open a mark. Letters, digits and most punctuation lie outside
// '*'..'`' or inside '+'..'Z', so two comparisons settle nearly every character.
inline bool opensMark(char16_t c) {
    if (c > u'`' || c < u'*') return false;
    if (c == u'*') return true;
    return c == u'[' || c == u'_' || c == u'`';
}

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
            if (!opensMark(_s[p].unicode())) continue;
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
    // Bold or italic opened by the marker `c` at p.
    template <typename Pairs, typename Singles>
    bool emphasisAt(qsizetype p, QChar c, Pairs& pairs, Singles& singles, Match& m) {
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

    bool matchAt(qsizetype p, Match& m) {
        const QChar c = _s[p];
        if (c == u'*') return emphasisAt(p, c, _doubleStar, _singleStar, m);
        if (c == u'_') return emphasisAt(p, c, _doubleUnderscore, _singleUnderscore, m);
        if (c == u'`') {
            const qsizetype close = _backquote.from(p + 1);
            if (close >= _s.size() || close < p + 2) return false;
            m = {p, close + 1, _s.sliced(p + 1, close - p - 1), InlineMark::code};
            return true;
        }
        return linkAt(p, m);
    }

    // Each finder gets its own predicate type so the scan loops inline the test.
    static constexpr auto kTerminator = [](QStringView s, qsizetype q) { return isLineTerminator(s[q]); };
    static constexpr auto kDoubleStar = [](QStringView s, qsizetype q) { return doubled(s, q, u'*'); };
    static constexpr auto kDoubleUnderscore = [](QStringView s, qsizetype q) { return doubled(s, q, u'_'); };
    static constexpr auto kSingleStar = [](QStringView s, qsizetype q) { return single(s, q, u'*'); };
    static constexpr auto kSingleUnderscore = [](QStringView s, qsizetype q) { return single(s, q, u'_'); };
    static constexpr auto kBackquote = [](QStringView s, qsizetype q) { return s[q] == u'`'; };
    static constexpr auto kCloseBracket = [](QStringView s, qsizetype q) { return s[q] == u']'; };
    static constexpr auto kCloseParen = [](QStringView s, qsizetype q) { return s[q] == u')'; };

    QStringView _s;
    NextFinder<decltype(kTerminator)> _terminator{_s, kTerminator};
    NextFinder<decltype(kDoubleStar)> _doubleStar{_s, kDoubleStar};
    NextFinder<decltype(kDoubleUnderscore)> _doubleUnderscore{_s, kDoubleUnderscore};
    NextFinder<decltype(kSingleStar)> _singleStar{_s, kSingleStar};
    NextFinder<decltype(kSingleUnderscore)> _singleUnderscore{_s, kSingleUnderscore};
    NextFinder<decltype(kBackquote)> _backquote{_s, kBackquote};
    NextFinder<decltype(kCloseBracket)> _closeBracket{_s, kCloseBracket};
    NextFinder<decltype(kCloseParen)> _closeParen{_s, kCloseParen};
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

// The number of white-space separated words, counting no further than `limit`.
qsizetype wordCount(QStringView s, qsizetype limit) {
    qsizetype count = 0;
    bool inWord = false;
    for (const QChar c : s) {
        const bool space = isPatternSpace(c);
        if (!space && !inWord && ++count == limit) return count;
        inWord = !space;
    }
    return count;
}

// Whether the lower-case form starts with "http". Only the ASCII capitals lower to these four
// letters, and a character whose lower case is longer than itself cannot be one of them, so the
// first four characters decide.
bool startsWithHttp(QStringView s) {
    constexpr char16_t kHttp[] = u"http";
    if (s.size() < 4) return false;
    for (qsizetype i = 0; i < 4; ++i) {
        const char16_t c = s[i].unicode();
        const char16_t lower = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
        if (lower != kHttp[i]) return false;
    }
    return true;
}

}  // namespace

FormattedMarkupParse parseFormattedMarkup(QStringView text) { return Parser(text).run(); }

std::vector<FormattedBlock> parseFormattedBlocks(QStringView text) { return Parser(text).run().blocks; }

std::vector<InlineSpan> inlineSpans(const QString& text) {
    constexpr std::size_t kRunsGuess = 8;
    std::vector<InlineSpan> spans;
    InlineScanner scanner(text);
    qsizetype at = 0;
    while (at < text.size()) {
        const InlineScanner::Match m = scanner.next(at);
        // Most texts have no mark at all: their one run shares the caller's string. (Built in
        // place: a braced list would copy the string, and each copy is an atomic count.)
        if (at == 0 && m.begin == text.size()) {
            spans.emplace_back().text = text;
            return spans;
        }
        // A marked text has a few runs; room for them at once saves regrowing the list.
        if (at == 0) spans.reserve(kRunsGuess);
        if (m.begin > at) spans.push_back({QStringView(text).sliced(at, m.begin - at).toString(), InlineMark::none});
        if (m.begin == text.size()) break;
        spans.push_back({m.inner.toString(), m.mark});
        at = m.end;
    }
    if (spans.empty()) spans.push_back({QString(), InlineMark::none});
    return spans;
}

std::vector<InlineSpan> titleAwareSpans(const QString& text) {
    if (hasMarker(text)) return inlineSpans(text);
    // "^([^:]{2,80}):\s+(\S.*)$"
    const qsizetype colon = text.indexOf(u':');
    constexpr qsizetype kMinTitleChars = 2;
    constexpr qsizetype kMaxTitleChars = 80;
    if (colon >= kMinTitleChars && colon <= kMaxTitleChars) {
        const qsizetype space = patternSpaceRun(text, colon + 1);
        const QStringView rest = QStringView(text).sliced(colon + 1 + space);
        const QStringView label = QStringView(text).first(colon);
        if (space > 0 && !rest.isEmpty() && !hasLineTerminator(rest) && looksLikeTitle(label)) {
            QString after;
            after.reserve(rest.size() + 2);
            after.append(u": ").append(rest);
            std::vector<InlineSpan> spans;
            spans.reserve(2);
            spans.push_back({label.toString(), InlineMark::bold});
            spans.push_back({std::move(after), InlineMark::none});
            return spans;
        }
    }
    return inlineSpans(text);
}

bool looksLikeTitle(QStringView candidate) {
    constexpr qsizetype kMaxTitleWords = 12;
    if (candidate.contains(u'.')) return false;
    if (startsWithHttp(candidate)) return false;
    const qsizetype count = wordCount(candidate, kMaxTitleWords + 1);
    return count >= 1 && count <= kMaxTitleWords;
}

}  // namespace quillon
