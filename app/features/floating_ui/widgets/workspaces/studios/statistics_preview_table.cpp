/*
 * Shows the first rows of a data set as a text grid that scrolls sideways. apply turns the JSON
 * rows into column names and cell strings, and rebuild makes a fresh grid of labels from those
 * strings. A theme change runs rebuild alone, so the rows need not be supplied again. With no
 * columns the whole widget is hidden.
 */
#include "app/features/floating_ui/widgets/workspaces/studios/statistics_preview_table.h"

#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quillon {

StatisticsPreviewTable::StatisticsPreviewTable(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("stats-preview-scroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    // The grid keeps its own width, so a wide table scrolls instead of being squeezed into the
    // viewport.
    _scroll->setWidgetResizable(false);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(_scroll);
    _themeListener = Theme::listen([this](const Theme&) { rebuild(); });
    rebuild();
}

// Strings appear without JSON quotes and null as an empty cell; other values use their JSON text,
// so a boolean shows as true and a nested array in its serialized form.
QString StatisticsPreviewTable::cellText(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

void StatisticsPreviewTable::apply(const std::vector<Json>& rows) {
    _columns.clear();
    _cells.clear();
    // The first row alone sets the columns: a key that appears only in later rows is not shown.
    if (!rows.empty() && rows.front().is_object()) {
        for (const auto& [key, value] : rows.front().items()) _columns.push_back(QString::fromStdString(key));
    }
    for (std::size_t r = 0; r < rows.size() && r < static_cast<std::size_t>(kShownRows); ++r) {
        QStringList line;
        for (const QString& key : _columns) {
            const std::string name = key.toStdString();
            const Json& row = rows[r];
            // A missing key or a non-object row yields an empty cell, which keeps later cells
            // under their own headers.
            line.push_back(row.is_object() && row.contains(name) ? cellText(row.at(name)) : QString());
        }
        _cells.push_back(std::move(line));
    }
    rebuild();
}

void StatisticsPreviewTable::rebuild() {
    setVisible(!_columns.isEmpty());
    if (_columns.isEmpty()) {
        // takeWidget hands ownership back to the caller, so the old grid has to be deleted here.
        if (QWidget* old = _scroll->takeWidget()) old->deleteLater();
        _grid = nullptr;
        return;
    }
    const Theme& theme = Theme::current();
    TextStyle body = theme.text().bodySmall;
    body.size = kFontSize;
    const TextStyle header = body.withWeight(600);
    _grid = new QWidget;
    _grid->setObjectName(QStringLiteral("stats-preview-grid"));
    auto* grid = new QGridLayout(_grid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(kColumnGap);
    grid->setVerticalSpacing(0);
    auto cell = [&](const QString& text, const TextStyle& style, int height, int row, int col) {
        auto* label = new QLabel(text, _grid);
        label->setTextFormat(Qt::PlainText);
        label->setFont(style.font());
        label->setMinimumHeight(height);
        label->setMaximumHeight(row == 0 ? kHeaderHeight : kRowMaxHeight);
        grid->addWidget(label, row, col);
    };
    for (int c = 0; c < _columns.size(); ++c) cell(_columns[c], header, kHeaderHeight, 0, c);
    for (std::size_t r = 0; r < _cells.size(); ++r) {
        for (int c = 0; c < _cells[r].size(); ++c) cell(_cells[r][c], body, kRowMinHeight, static_cast<int>(r) + 1, c);
    }
    _grid->adjustSize();
    // Setting the new grid frees the old one.
    _scroll->setWidget(_grid);
    // setWidget turns the background fill on; the panel behind must show through.
    _grid->setAutoFillBackground(false);
    // Room for the horizontal bar is added even when no bar shows, so it does not cover the last
    // row when it appears.
    const int bar = _scroll->horizontalScrollBar()->sizeHint().height();
    _scroll->setFixedHeight(_grid->sizeHint().height() + bar);
}

}  // namespace quillon
