/*
 * Shows strings as a grid of labels that scrolls sideways instead of squeezing its columns. New
 * fields go through apply() to rebuild(), which replaces the labels and ends in restyle() for
 * fonts and size. A theme change calls restyle() alone, so the labels survive it.
 */
#include "app/features/floating_ui/widgets/workspaces/research/simple_table.h"

#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QGridLayout>

namespace quillon {

namespace {

// The small label style is 11 pixels at the UI scale; only its weight changes here.
TextStyle tableStyle(const Theme& theme, int weight) { return theme.text().labelSmall.withWeight(weight); }

}  // namespace

SimpleTable::SimpleTable(QWidget* parent) : SimpleTable(Fields{}, parent) {}

SimpleTable::SimpleTable(Fields fields, QWidget* parent) : SidewaysScrollArea(parent) {
    setObjectName(QStringLiteral("simple-table"));

    _grid = new QWidget(this);
    _layout = new QGridLayout(_grid);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setHorizontalSpacing(kColumnGap);
    _layout->setVerticalSpacing(kRowGap);
    // Holds the grid at its layout's size hint, so a wide table overflows into the scroller.
    _layout->setSizeConstraint(QLayout::SetFixedSize);
    setContent(_grid);
    _themeListener = Theme::listen([this](const Theme&) { restyle(); });
    apply(std::move(fields));
}

SimpleTable::~SimpleTable() = default;

void SimpleTable::apply(Fields fields) {
    // Equal fields keep the present labels. The headings test lets the constructor's default
    // fields through although they equal _fields; a table without columns is therefore rebuilt on
    // each call.
    if (fields == _fields && !_headings.empty()) return;
    _fields = std::move(fields);
    rebuild();
}

// Null when out of range; the label lives only until the next rebuild.
ElidedLabel* SimpleTable::heading(int column) const {
    if (column < 0 || column >= static_cast<int>(_headings.size())) return nullptr;
    return _headings[static_cast<std::size_t>(column)];
}

ElidedLabel* SimpleTable::cell(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(_cells.size())) return nullptr;
    const auto& cells = _cells[static_cast<std::size_t>(row)];
    if (column < 0 || column >= static_cast<int>(cells.size())) return nullptr;
    return cells[static_cast<std::size_t>(column)];
}

void SimpleTable::rebuild() {
    for (ElidedLabel* label : _headings) delete label;
    _headings.clear();
    for (auto& row : _cells) {
        for (ElidedLabel* label : row) delete label;
    }
    _cells.clear();

    const auto makeLabel = [this](const QString& text, int row, int column) {
        auto* label = new ElidedLabel(text, 1, _grid);
        label->setColorRole(&ColorScheme::onSurface);
        _layout->addWidget(label, row, column, Qt::AlignLeft | Qt::AlignVCenter);
        // Shown at once, so the grid counts it in the size it reports.
        label->show();
        return label;
    };
    const int columns = static_cast<int>(_fields.columns.size());
    for (int c = 0; c < columns; ++c) _headings.push_back(makeLabel(_fields.columns[c], 0, c));
    for (std::size_t r = 0; r < _fields.rows.size(); ++r) {
        const QStringList& values = _fields.rows[r];
        std::vector<ElidedLabel*> row;
        for (int c = 0; c < columns; ++c) {
            // With three columns and two values, c = 2 fails the test and gets an empty cell; a
            // fourth value is never reached. Grid row 0 holds the headings, so data row 0 goes to
            // grid row 1.
            row.push_back(makeLabel(c < values.size() ? values[c] : QString(), static_cast<int>(r) + 1, c));
        }
        _cells.push_back(std::move(row));
    }
    restyle();
}

void SimpleTable::restyle() {
    const Theme& theme = Theme::current();
    const TextStyle headingStyle = tableStyle(theme, kHeaderWeight);
    const TextStyle cellStyle = tableStyle(theme, 400);
    for (ElidedLabel* label : _headings) label->setTextStyle(headingStyle);
    for (auto& row : _cells) {
        for (ElidedLabel* label : row) label->setTextStyle(cellStyle);
    }
    // New fonts change the label sizes, so the layout is recomputed first, then the grid resized,
    // then the parent layout notified.
    _layout->activate();
    _grid->adjustSize();
    updateGeometry();
}

}  // namespace quillon
