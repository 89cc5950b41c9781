// StatisticsPreviewTable: the dataset's first rows in the statistics workspace. Its columns are
// the keys of the first row, in that row's order; each cell is the row's value for that key as
// text, empty when the key is missing or the value is null. Compact (font size 11, header 600
// weight), scrolls sideways when wider than the panel; empty rows give an empty box.
//
// Owned by its parent widget; UI thread only.
#pragma once

#include "app/core/kit/json.h"
#include "app/core/kit/observable.h"

#include <QWidget>

#include <vector>

class QGridLayout;
class QLabel;
class QScrollArea;

namespace quillon {

class StatisticsPreviewTable : public QWidget {
    Q_OBJECT

public:
    static constexpr int kShownRows = 6;
    static constexpr int kHeaderHeight = 28;
    static constexpr int kRowMinHeight = 24;
    static constexpr int kRowMaxHeight = 28;
    static constexpr int kColumnGap = 12;
    static constexpr double kFontSize = 11.0;

    explicit StatisticsPreviewTable(QWidget* parent = nullptr);

    // Shows at most kShownRows of `rows` (each a JSON object).
    void apply(const std::vector<Json>& rows);
    const QStringList& columns() const { return _columns; }
    // The cell texts, row by row (header excluded).
    const std::vector<QStringList>& cells() const { return _cells; }

    // A cell's text: strings as they are, null as empty, anything else in its JSON form.
    static QString cellText(const Json& value);

private:
    void rebuild();

    QStringList _columns;
    std::vector<QStringList> _cells;
    QScrollArea* _scroll = nullptr;
    QWidget* _grid = nullptr;
    ListenerHandle _themeListener;
};

}  // namespace quillon
