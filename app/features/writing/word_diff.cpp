#include "app/features/writing/word_diff.h"

#include "app/core/kit/text.h"

#include <QHash>
#include <QStringView>

#include <algorithm>

namespace quillon {

namespace {

// Merges neighbours of the same kind, joining their texts with one space.
std::vector<DiffPiece> join(std::vector<DiffPiece> pieces) {
    std::vector<DiffPiece> joined;
    for (auto& piece : pieces) {
        if (!joined.empty() && joined.back().kind == piece.kind) {
            joined.back().text += QLatin1Char(' ') + piece.text;
        } else {
            joined.push_back(std::move(piece));
        }
    }
    return joined;
}

}  // namespace

std::vector<QStringView> diffWordsOf(const QString& text) {
    std::vector<QStringView> words;
    const QStringView view(text);
    qsizetype start = -1;
    for (qsizetype i = 0; i <= view.size(); ++i) {
        const bool space = i == view.size() || isEcmaWhiteSpace(view.at(i).unicode());
        if (space && start >= 0) {
            words.push_back(view.mid(start, i - start));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return words;
}

WordDiff diffWords(const QString& original, const QString& revised) {
    const auto a = diffWordsOf(original);
    const auto b = diffWordsOf(revised);
    const auto n = static_cast<std::int64_t>(a.size());
    const auto m = static_cast<std::int64_t>(b.size());
    if (n * m > kMaxDiffCells) {
        return {{DiffPiece{DiffKind::equal, original}}, {DiffPiece{DiffKind::equal, revised}}};
    }

    // The table compares every word with every other: numbering equal words once first makes
    // each of those comparisons one of integers.
    QHash<QStringView, std::int32_t> numbers;
    const auto numbered = [&](const std::vector<QStringView>& words) {
        std::vector<std::int32_t> out;
        out.reserve(words.size());
        for (const QStringView word : words) {
            auto found = numbers.constFind(word);
            if (found == numbers.constEnd()) found = numbers.insert(word, static_cast<std::int32_t>(numbers.size()));
            out.push_back(*found);
        }
        return out;
    };
    const std::vector<std::int32_t> idA = numbered(a);
    const std::vector<std::int32_t> idB = numbered(b);

    // L[i][j]: length of the longest common subsequence of a[0..i) and b[0..j).
    const std::int64_t width = m + 1;
    // Kept between calls (at most kMaxDiffCells entries, about 1 MB): a streamed preview is
    // compared again and again, and a fresh table each time costs more in page faults than the
    // comparison itself.
    static thread_local std::vector<std::int32_t> table;
    table.assign(static_cast<std::size_t>((n + 1) * width), 0);
    const auto at = [&](std::int64_t i, std::int64_t j) -> std::int32_t& {
        return table[static_cast<std::size_t>(i * width + j)];
    };
    for (std::int64_t i = 1; i <= n; ++i) {
        for (std::int64_t j = 1; j <= m; ++j) {
            at(i, j) = idA[static_cast<std::size_t>(i - 1)] == idB[static_cast<std::size_t>(j - 1)]
                           ? at(i - 1, j - 1) + 1
                           : std::max(at(i, j - 1), at(i - 1, j));
        }
    }

    std::vector<DiffPiece> left;
    std::vector<DiffPiece> right;
    std::int64_t i = n;
    std::int64_t j = m;
    while (i > 0 || j > 0) {
        const auto wordA = [&] { return a[static_cast<std::size_t>(i - 1)].toString(); };
        const auto wordB = [&] { return b[static_cast<std::size_t>(j - 1)].toString(); };
        if (i > 0 && j > 0 && idA[static_cast<std::size_t>(i - 1)] == idB[static_cast<std::size_t>(j - 1)]) {
            left.push_back({DiffKind::equal, wordA()});
            right.push_back({DiffKind::equal, wordB()});
            --i;
            --j;
        } else if (j == 0) {
            left.push_back({DiffKind::delete_, wordA()});
            --i;
        } else if (i > 0 && at(i, j - 1) < at(i - 1, j)) {
            left.push_back({DiffKind::delete_, wordA()});
            --i;
        } else {
            // At a tie the insertion is taken first.
            right.push_back({DiffKind::insert, wordB()});
            --j;
        }
    }
    std::reverse(left.begin(), left.end());
    std::reverse(right.begin(), right.end());
    return {join(std::move(left)), join(std::move(right))};
}

}  // namespace quillon
