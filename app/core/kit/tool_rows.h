// Look-ups shared by the constant tool tables of the research workspaces: every table finds a
// row by its exact, case-sensitive id, and falls back to its first row where a workspace must
// always have a tool.
//
// Pure functions over constant data; any thread.
#pragma once

#include <QStringView>

#include <algorithm>
#include <vector>

namespace quillon {

// The first row whose `id` equals `id` exactly, or null.
template <typename Row>
const Row* findToolRow(const std::vector<Row>& rows, QStringView id) {
    const auto found = std::ranges::find_if(rows, [id](const Row& row) { return row.id == id; });
    return found != rows.end() ? &*found : nullptr;
}

// The first row whose `id` equals `id` exactly, else the first row; `rows` must not be empty.
template <typename Row>
const Row& toolRowOrFirst(const std::vector<Row>& rows, QStringView id) {
    const Row* row = findToolRow(rows, id);
    return row != nullptr ? *row : rows.front();
}

}  // namespace quillon
