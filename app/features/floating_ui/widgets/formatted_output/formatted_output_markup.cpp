#include "app/features/floating_ui/widgets/formatted_output/formatted_output_markup.h"

#include "app/core/kit/text.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillon {

namespace {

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

QStringView trimmedEnds(QStringView s) {
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isTrimSpace(s[begin])) ++begin;
    while (end > begin && isTrimSpace(s[end - 1])) --end;
    return s.sliced(begin, end - begin);
}

// Most lines and texts have nothing to trim: two tests, inline, settle those.
inline QStringView trimmed(QStringView s) {
    if (s.isEmpty() || (!isTrimSpace(s.front()) && !isTrimSpace(s.back()))) return s;
    return trimmedEnds(s);
}

#if defined(__SSE2__)
// Which of the eight units at `text` are one of `Units`: two bits a unit, the first unit lowest.
template <char16_t... Units>
unsigned hitMask(const char16_t* text) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    __m128i hits = _mm_setzero_si128();
    ((hits = _mm_or_si128(hits, _mm_cmpeq_epi16(block, _mm_set1_epi16(static_cast<short>(Units))))), ...);
    return static_cast<unsigned>(_mm_movemask_epi8(hits));
}
#endif

// The first position in [from, end) that holds one of `Units`, or end. Scanning for a few
// characters is most of what the parser does to a text, so on x86-64, whose baseline has SSE2,
// eight units are compared with every wanted one at once. When the range does not end on a
// whole eight, the last eight units of it are compared again: those of them already seen held
// none, so the first hit is still the first. Only a range shorter than eight, and other
// processors, go one unit at a time.
template <char16_t... Units>
qsizetype findAnyOf(const char16_t* text, qsizetype from, qsizetype end) {
    qsizetype at = from;
#if defined(__SSE2__)
    constexpr qsizetype kUnitsPerBlock = 8;
    if (end - from >= kUnitsPerBlock) {
        for (; at + kUnitsPerBlock <= end; at += kUnitsPerBlock) {
            if (const unsigned mask = hitMask<Units...>(text + at); mask != 0) return at + std::countr_zero(mask) / 2;
        }
        if (at == end) return end;
        const qsizetype last = end - kUnitsPerBlock;
        const unsigned mask = hitMask<Units...>(text + last);
        return mask != 0 ? last + std::countr_zero(mask) / 2 : end;
    }
#endif
    while (at < end && ((text[at] != Units) && ...)) ++at;
    return at;
}

template <char16_t... Units>
qsizetype findAnyOf(QStringView s, qsizetype from) {
    return findAnyOf<Units...>(s.utf16(), from, s.size());
}

// The first line terminator (what `.` of the expression grammar does not match) at or after
// `from`, or s.size().
qsizetype findLineTerminator(QStringView s, qsizetype from) {
    return findAnyOf<u'\n', u'\r', u'\u2028', u'\u2029'>(s, from);
}

bool hasLineTerminator(QStringView s) { return findLineTerminator(s, 0) < s.size(); }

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

// A string of exactly `size` units, filled by the caller: one allocation and no append calls,
// whose bookkeeping costs as much as copying the short texts a block holds.
QString uninitialized(qsizetype size) { return size > 0 ? QString(size, Qt::Uninitialized) : QString(); }

char16_t* copyInto(char16_t* to, QStringView from) {
    std::copy(from.utf16(), from.utf16() + from.size(), to);
    return to + from.size();
}

// Many short strings in one heap block: each string made here points into the block and holds
// a reference on it, as a copy of a string does, so the cells of a table or the runs of a text
// cost one allocation and one free instead of one each (which cost more than finding them).
// Each piece is followed by a '\0', because a QString's utf16() is terminated. The block is
// freed with the last string; a string changed later detaches from it as any shared copy does.
class PieceBuffer {
public:
    // Room for at most `pieces` pieces of at most `units` code units in all.
    PieceBuffer(qsizetype units, qsizetype pieces) : _block(uninitialized(units + pieces)) {
        if (_block.isEmpty()) return;
        _at = reinterpret_cast<char16_t*>(_block.data());
        // The references of all the pieces are taken at once, by a plain store, rather than
        // by one atomic increment each: an atomic operation costs as much as a small allocation,
        // and no other thread can see the block before the parse returns. Those left unclaimed
        // are given back the same way.
        _unclaimed = pieces;
        references().storeRelaxed(references().loadRelaxed() + _unclaimed);
    }

    ~PieceBuffer() {
        if (_unclaimed > 0) references().storeRelaxed(references().loadRelaxed() - _unclaimed);
    }

    PieceBuffer(const PieceBuffer&) = delete;
    PieceBuffer& operator=(const PieceBuffer&) = delete;

    QString add(QStringView piece) {
        // An empty piece needs no room; a copy of it would allocate nothing either.
        if (piece.isEmpty()) return piece.toString();
        char16_t* const start = _at;
        _at = copyInto(_at, piece);
        return finish(start);
    }

    // One piece made of `first` followed by `second`.
    QString addJoined(QStringView first, QStringView second) {
        char16_t* const start = _at;
        _at = copyInto(copyInto(_at, first), second);
        return finish(start);
    }

private:
    QTypedArrayData<char16_t>* header() { return _block.data_ptr().d_ptr(); }
    QBasicAtomicInt& references() { return header()->ref_; }

    // Terminates the piece that runs from `start` to here and hands out a string of it, which
    // holds one of the references taken up front.
    QString finish(char16_t* start) {
        Q_ASSERT(_unclaimed > 0);
        --_unclaimed;
        const qsizetype size = _at - start;
        *_at++ = u'\0';
        return QString(QStringPrivate(header(), start, size));
    }

    QString _block;
    char16_t* _at = nullptr;
    qsizetype _unclaimed = 0;
};

// The parts joined with one space, then trimmed. Paragraph lines are trimmed already, so the
// joined text usually needs no trimming and is returned without a second copy.
QString joinTrimmed(const std::vector<QStringView>& parts) {
    qsizetype total = 0;
    for (const auto& p : parts) total += p.size() + 1;
    QString joined = uninitialized(total - 1);
    if (joined.isEmpty()) return joined;
    char16_t* out = reinterpret_cast<char16_t*>(joined.data());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) *out++ = u' ';
        out = copyInto(out, parts[i]);
    }
    const QStringView kept = trimmed(joined);
    if (kept.size() == joined.size()) return joined;
    return kept.toString();
}

bool startsWithFence(QStringView line) {
    return line.size() >= 3 && line[0] == u'`' && line[1] == u'`' && line[2] == u'`';
}

// One line: its place in the input, its text with the white space at both ends trimmed, and
// where the next line starts (-1 after the last). The raw line goes without its LF and
// without the CR of a CR LF pair.
struct Line {
    qsizetype start = 0;
    qsizetype rawLength = 0;
    QStringView text = {};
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
    explicit Parser(QStringView text) : _text(text), _units(text.utf16()) {}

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
        // line would be as large as a fifth of the text, made and freed on every call. Each line
        // is found and trimmed once; a block that reads on hands its first line on.
        Line l = lineAt(_begin);
        while (step(l)) {}
        if (_lastFinished && _idle) settle(_nextSegmentStart);
        closeRun();
        return std::move(_result);
    }

private:
    // The line that starts at `start`.
    Line lineAt(qsizetype start) const {
        const qsizetype lf = findAnyOf<u'\n'>(_units, start, _end);
        Line l;
        l.start = start;
        qsizetype rawEnd = lf;
        if (lf < _end) {
            if (lf > start && _units[lf - 1] == u'\r') --rawEnd;
            l.next = lf + 1;
        }
        l.rawLength = rawEnd - start;
        l.text = trimmed(_text.sliced(start, l.rawLength));
        return l;
    }

    QStringView raw(const Line& l) const { return _text.sliced(l.start, l.rawLength); }
    bool finished(const Line& l) const { return l.next >= 0 || _lastFinished; }

    void settle(qsizetype length) {
        _result.settledLength = length;
        _result.settledBlockCount = static_cast<qsizetype>(_result.blocks.size());
    }

    // Line `l` begins a block of its own: what came before it is final once the line is.
    void beginBlock(const Line& l) {
        closeRun();
        if (l.start > _begin && finished(l)) settle(l.start);
    }

    // A new block at the end of the list, for the caller to fill in place.
    FormattedBlock& append(FormattedBlockKind kind) {
        FormattedBlock& b = _result.blocks.emplace_back();
        b.kind = kind;
        return b;
    }

    void closeRun() {
        switch (_run) {
        case RunKind::none:
            return;
        case RunKind::paragraph:
            append(FormattedBlockKind::paragraph).text = joinTrimmed(_parts);
            break;
        case RunKind::bullets:
        case RunKind::numbered: {
            QStringList& items =
                append(_run == RunKind::bullets ? FormattedBlockKind::bullets : FormattedBlockKind::numbered).items;
            qsizetype units = 0;
            for (const auto& p : _parts) units += p.size();
            PieceBuffer pieces(units, static_cast<qsizetype>(_parts.size()));
            items.reserve(static_cast<qsizetype>(_parts.size()));
            for (const auto& p : _parts) items.append(pieces.add(p));
            break;
        }
        }
        _run = RunKind::none;
        _parts.clear();
    }

    void addToRun(const Line& l, RunKind kind, QStringView part) {
        if (_run != kind) {
            beginBlock(l);
            _run = kind;
        }
        _parts.push_back(part);
        _idle = false;
    }

    // Moves `l` on to the line after it; false after the last.
    bool advance(Line& l) const {
        if (l.next < 0) return false;
        l = lineAt(l.next);
        return true;
    }

    // Processes the line `l` and moves it on to the next line to process; false when none is left.
    bool step(Line& l) {
        const QStringView text = l.text;
        _idle = true;
        if (text.isEmpty()) {
            beginBlock(l);
            return advance(l);
        }
        if (startsWithFence(text)) return code(l);
        qsizetype hashes = 0;
        if (const int level = headingLevel(text, hashes); level > 0) {
            beginBlock(l);
            FormattedBlock& b = append(FormattedBlockKind::heading);
            b.text = trimmed(text.sliced(hashes)).toString();
            b.level = level;
            return advance(l);
        }
        QStringView inner;
        if (matchBoldHeading(text, inner)) {
            beginBlock(l);
            FormattedBlock& b = append(FormattedBlockKind::heading);
            b.text = trimmed(inner).toString();
            b.level = 3;
            return advance(l);
        }
        if (isHorizontalRule(text)) {
            beginBlock(l);
            return advance(l);
        }
        if (text.startsWith(u'|') && text.endsWith(u'|')) return table(l);
        QStringView item;
        if (matchBullet(text, item)) {
            addToRun(l, RunKind::bullets, item);
            return advance(l);
        }
        if (matchNumbered(text, item)) {
            addToRun(l, RunKind::numbered, item);
            return advance(l);
        }
        if (text.startsWith(u'>')) return quote(l);
        addToRun(l, RunKind::paragraph, text);
        return advance(l);
    }

    bool code(Line& l) {
        beginBlock(l);
        _body.clear();
        qsizetype length = 0;
        bool closed = false;
        while (advance(l)) {
            if (startsWithFence(l.text)) {
                closed = true;
                break;
            }
            _body.push_back(l);
            length += l.rawLength + 1;
        }
        // Sized first, so a long listing is copied once rather than regrown line by line.
        QString body = uninitialized(length - 1);
        if (!body.isEmpty()) {
            char16_t* out = reinterpret_cast<char16_t*>(body.data());
            for (std::size_t k = 0; k < _body.size(); ++k) {
                if (k > 0) *out++ = u'\n';
                out = copyInto(out, raw(_body[k]));
            }
        }
        append(FormattedBlockKind::code).text = std::move(body);
        if (!closed) {
            _idle = false;  // no closing fence yet: appended lines still belong to the code
            return false;
        }
        return advance(l);
    }

    // The cells of one table line's text between its outer bars, each trimmed.
    static QStringList cells(QStringView text, PieceBuffer& pieces) {
        const char16_t* const units = text.utf16();
        const qsizetype n = text.size();
        QStringList row;
        row.reserve(std::count(units, units + n, u'|') + 1);
        for (qsizetype from = 0; from <= n;) {
            const qsizetype bar = findAnyOf<u'|'>(units, from, n);
            row.append(pieces.add(trimmed(text.sliced(from, bar - from))));
            from = bar + 1;
        }
        return row;
    }

    // The text of a table line between its outer bars.
    static QStringView betweenBars(const Line& l) {
        QStringView text = l.text.sliced(1);
        if (text.endsWith(u'|')) text.chop(1);
        return text;
    }

    bool table(Line& l) {
        beginBlock(l);
        // The table's lines first, so the lists are sized before they are filled: rows and cells
        // are many and short, and growing each list one entry at a time costs more allocations
        // than the cells do.
        _body.clear();
        bool more = true;
        while (more && l.text.startsWith(u'|')) {
            _body.push_back(l);
            more = advance(l);
        }
        // A row has one cell more than it has bars between its outer ones, and the bars are
        // not part of any cell.
        qsizetype units = 0;
        qsizetype cellCount = 0;
        for (const Line& row : _body) {
            const QStringView text = betweenBars(row);
            const qsizetype bars = std::count(text.begin(), text.end(), u'|');
            units += text.size() - bars;
            cellCount += bars + 1;
        }
        PieceBuffer pieces(units, cellCount);
        QList<QStringList> rows;
        rows.reserve(static_cast<qsizetype>(_body.size()));
        for (const Line& row : _body) {
            const QStringView text = betweenBars(row);
            if (isSeparatorRow(text)) continue;
            rows.append(cells(text, pieces));
        }
        if (!rows.isEmpty()) append(FormattedBlockKind::table).rows = std::move(rows);
        _idle = false;  // another table line may follow
        return more;
    }

    bool quote(Line& l) {
        beginBlock(l);
        bool more = true;
        while (more && l.text.startsWith(u'>')) {
            QStringView text = l.text.sliced(1);
            if (!text.isEmpty() && isPatternSpace(text[0])) text = text.sliced(1);
            _parts.push_back(text);
            more = advance(l);
        }
        append(FormattedBlockKind::quote).text = joinTrimmed(_parts);
        _parts.clear();
        _idle = false;  // another quote line may follow
        return more;
    }

    QStringView _text;
    const char16_t* _units;
    // The trimmed text's bounds.
    qsizetype _begin = 0;
    qsizetype _end = 0;
    bool _lastFinished = false;
    qsizetype _nextSegmentStart = 0;
    bool _idle = true;
    RunKind _run = RunKind::none;
    // The lines of the paragraph, list or quote being read.
    std::vector<QStringView> _parts;
    // The lines of the code block or table being read; kept between blocks for its capacity.
    std::vector<Line> _body;
    FormattedMarkupParse _result;
};

// The first position at or after a start that a search finds, remembered so that a scan whose
// starts only move forward stays linear.
template <typename Search>
class NextFinder {
public:
    NextFinder(QStringView s, Search search) : _s(s), _search(search) {}

    // s.size() when there is none.
    qsizetype from(qsizetype start) {
        if (_known && start >= _from && start <= _found) return _found;
        const qsizetype q = _search(_s, start);
        _known = true;
        _from = start;
        _found = q;
        return q;
    }

private:
    QStringView _s;
    Search _search;
    bool _known = false;
    qsizetype _from = 0;
    qsizetype _found = 0;
};

// The first character at or after `from` that can open a mark: only "*", "_", "`" and "[" do.
qsizetype findOpener(QStringView s, qsizetype from) { return findAnyOf<u'*', u'_', u'`', u'['>(s, from); }

bool doubled(QStringView s, qsizetype q, QChar c) { return s[q] == c && q + 1 < s.size() && s[q + 1] == c; }

// A marker character that is neither preceded nor followed by another of its kind.
bool single(QStringView s, qsizetype q, QChar c) {
    return s[q] == c && (q == 0 || s[q - 1] != c) && (q + 1 == s.size() || s[q + 1] != c);
}

// The first `Marker` at or after `from` that passes `test`, or s.size().
template <char16_t Marker, typename Test>
qsizetype findMarker(QStringView s, qsizetype from, Test test) {
    qsizetype q = findAnyOf<Marker>(s, from);
    while (q < s.size() && !test(s, q, Marker)) q = findAnyOf<Marker>(s, q + 1);
    return q;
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
        for (qsizetype p = findOpener(_s, from); p < _s.size(); p = findOpener(_s, p + 1)) {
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

    // Each finder gets its own search type so the scan loops inline it.
    static constexpr auto kTerminator = [](QStringView s, qsizetype q) { return findLineTerminator(s, q); };
    static constexpr auto kDoubleStar = [](QStringView s, qsizetype q) { return findMarker<u'*'>(s, q, doubled); };
    static constexpr auto kDoubleUnderscore = [](QStringView s, qsizetype q) { return findMarker<u'_'>(s, q, doubled); };
    static constexpr auto kSingleStar = [](QStringView s, qsizetype q) { return findMarker<u'*'>(s, q, single); };
    static constexpr auto kSingleUnderscore = [](QStringView s, qsizetype q) { return findMarker<u'_'>(s, q, single); };
    static constexpr auto kBackquote = [](QStringView s, qsizetype q) { return findAnyOf<u'`'>(s, q); };
    static constexpr auto kCloseBracket = [](QStringView s, qsizetype q) { return findAnyOf<u']'>(s, q); };
    static constexpr auto kCloseParen = [](QStringView s, qsizetype q) { return findAnyOf<u')'>(s, q); };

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

// Where the first character that can open a mark is, or s.size(). No run can start before it,
// so the scans that follow begin there instead of going over the text's plain start again.
qsizetype firstOpener(QStringView s) { return findOpener(s, 0); }

// "\*\*|__|`|(?<!\*)\*(?!\*)|(?<!_)_(?!_)|\[[^\]]+\]\([^)]+\)" finds something, given the first
// opener. Any asterisk is either part of a pair or single, so every asterisk, underscore and
// backquote counts.
bool hasMarker(QStringView s, qsizetype first) {
    if (findAnyOf<u'*', u'_', u'`'>(s, first) < s.size()) return true;
    if (first == s.size()) return false;
    InlineScanner scanner(s);
    for (qsizetype p = first; p < s.size(); ++p) {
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

// The runs of `text`, whose first opener is at `first`.
InlineSpans inlineSpansFrom(const QString& text, qsizetype first) {
    InlineSpans spans;
    // Most texts (table cells above all) have no opener at all: their one run shares the
    // caller's string, without setting up the scanner.
    if (first == text.size()) {
        spans.push_back(InlineSpan{text.isEmpty() ? QString() : text, InlineMark::none});
        return spans;
    }
    InlineScanner scanner(text);
    // The runs are found first, so that their texts go into one block and the list is sized once.
    struct Run {
        QStringView text;
        InlineMark mark;
    };
    constexpr qsizetype kRunsInPlace = 16;
    QVarLengthArray<Run, kRunsInPlace> runs;
    qsizetype at = 0;
    while (at < text.size()) {
        const InlineScanner::Match m = scanner.next(std::max(at, first));
        if (m.begin > at) runs.push_back({QStringView(text).sliced(at, m.begin - at), InlineMark::none});
        if (m.begin == text.size()) break;
        runs.push_back({m.inner, m.mark});
        at = m.end;
    }
    // A marker that opens nothing leaves the text one plain run, shared as above.
    if (runs.size() == 1 && runs[0].mark == InlineMark::none) {
        spans.push_back(InlineSpan{text, InlineMark::none});
        return spans;
    }
    qsizetype units = 0;
    for (const Run& r : runs) units += r.text.size();
    PieceBuffer pieces(units, runs.size());
    spans.reserve(runs.size());
    for (const Run& r : runs) spans.push_back({pieces.add(r.text), r.mark});
    return spans;
}

}  // namespace

FormattedMarkupParse parseFormattedMarkup(QStringView text) { return Parser(text).run(); }

std::vector<FormattedBlock> parseFormattedBlocks(QStringView text) { return Parser(text).run().blocks; }

InlineSpans inlineSpans(const QString& text) { return inlineSpansFrom(text, firstOpener(text)); }

InlineSpans titleAwareSpans(const QString& text) {
    const qsizetype first = firstOpener(text);
    if (hasMarker(text, first)) return inlineSpansFrom(text, first);
    // Without a marker no mark can match either, so the text is one run unless it has a title.
    InlineSpans spans;
    // "^([^:]{2,80}):\s+(\S.*)$"
    const qsizetype colon = text.indexOf(u':');
    constexpr qsizetype kMinTitleChars = 2;
    constexpr qsizetype kMaxTitleChars = 80;
    if (colon >= kMinTitleChars && colon <= kMaxTitleChars) {
        const qsizetype space = patternSpaceRun(text, colon + 1);
        const QStringView rest = QStringView(text).sliced(colon + 1 + space);
        const QStringView label = QStringView(text).first(colon);
        if (space > 0 && !rest.isEmpty() && !hasLineTerminator(rest) && looksLikeTitle(label)) {
            // The label and ": " with the rest, both in one block.
            PieceBuffer pieces(label.size() + 2 + rest.size(), 2);
            spans.push_back({pieces.add(label), InlineMark::bold});
            spans.push_back({pieces.addJoined(u": ", rest), InlineMark::none});
            return spans;
        }
    }
    spans.push_back(InlineSpan{text, InlineMark::none});
    return spans;
}

bool looksLikeTitle(QStringView candidate) {
    constexpr qsizetype kMaxTitleWords = 12;
    if (candidate.contains(u'.')) return false;
    if (startsWithHttp(candidate)) return false;
    const qsizetype count = wordCount(candidate, kMaxTitleWords + 1);
    return count >= 1 && count <= kMaxTitleWords;
}

}  // namespace quillon
