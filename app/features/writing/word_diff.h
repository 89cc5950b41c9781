// The word diff of the writing preview: the original text with its removed words marked and the
// revised text with its added words marked, from a longest-common-subsequence comparison of the
// two texts' words (exact, case-sensitive).
//
// Pure functions; any thread. Cost grows with the product of the word counts, so texts whose
// product passes kMaxDiffCells are not compared and come back unmarked.
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace quillon {

// `delete_` because `delete` is a keyword.
enum class DiffKind { equal, delete_, insert };

// One or more consecutive words of one kind, joined by single spaces.
struct DiffPiece {
    DiffKind kind = DiffKind::equal;
    QString text;

    bool operator==(const DiffPiece&) const = default;
};

struct WordDiff {
    // Pieces of kind equal and delete_, in reading order.
    std::vector<DiffPiece> original;
    // Pieces of kind equal and insert, in reading order.
    std::vector<DiffPiece> revised;

    bool operator==(const WordDiff&) const = default;
};

// 500 × 500 words are still compared; 501 × 500 are not.
inline constexpr std::int64_t kMaxDiffCells = 250000;

// Words are split at runs of white space (the JavaScript white-space set). Above the size cap,
// each side is one equal piece holding its whole text unchanged, white space included.
WordDiff diffWords(const QString& original, const QString& revised);

// The words the diff compares: the runs between white space (the JavaScript white-space set),
// as views into `text`.
std::vector<QStringView> diffWordsOf(const QString& text);

}  // namespace quillon
