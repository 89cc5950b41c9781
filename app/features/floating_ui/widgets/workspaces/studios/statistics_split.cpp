/*
 * Lays out two given sections either as two scroll areas with a draggable handle between them or
 * as one scrolling column, chosen by the widget's height. Construction, resizes and drags all end
 * in one placing step, which swaps layouts only when the height crosses the threshold and
 * recomputes the geometry each time. A drag travels from the handle through a callback into the
 * stored ratio, and pixel heights are derived from that ratio at each placing.
 */
#include "app/features/floating_ui/widgets/workspaces/studios/statistics_split.h"

#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace quillon {

namespace {

constexpr int kGripRadius = 2;

// The divider between the two areas: a grip bar that reports vertical drags.
class SplitHandle : public QWidget {
public:
    SplitHandle(std::function<void(double)> onDrag, QWidget* parent) : QWidget(parent), _onDrag(std::move(onDrag)) {
        setObjectName(QStringLiteral("stats-split-handle"));
        setCursor(Qt::SizeVerCursor);
        setFixedHeight(StatisticsSplit::kHandleHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bar((width() - StatisticsSplit::kGripWidth) / 2.0, (height() - StatisticsSplit::kGripHeight) / 2.0,
                         StatisticsSplit::kGripWidth, StatisticsSplit::kGripHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::current().colors().outlineVariant);
        painter.drawRoundedRect(bar, kGripRadius, kGripRadius);
    }
    // Positions are global because the handle itself moves while dragged: place() shifts it under
    // the pointer, so coordinates local to it would not measure the pointer's true travel.
    void mousePressEvent(QMouseEvent* event) override {
        _lastY = event->globalPosition().y();
        _dragging = true;
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!_dragging) return;
        const double y = event->globalPosition().y();
        const double dy = y - _lastY;
        _lastY = y;
        if (dy != 0.0) _onDrag(dy);
    }
    void mouseReleaseEvent(QMouseEvent*) override { _dragging = false; }

private:
    std::function<void(double)> _onDrag;
    double _lastY = 0.0;
    bool _dragging = false;
};

QScrollArea* scrollArea(const QString& name, const QMargins& inset, int spacing, QVBoxLayout** column,
                        QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setObjectName(name);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(area);
    *column = new QVBoxLayout(inner);
    (*column)->setContentsMargins(inset);
    (*column)->setSpacing(spacing);
    area->setWidget(inner);
    // setWidget turns the background fill on; the panel behind must show through.
    inner->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    return area;
}

}  // namespace

// At height 600 and ratio 0.42 the wanted 252 lies within 180..440 and is kept; at height 420 the
// wanted 176.4 is raised to 180.
int StatisticsSplit::configHeight(int height, double ratio) {
    const double wanted = ratio * height;
    // Below height 340 the results' minimum would push the upper bound under 180; std::clamp needs
    // a low bound that is not above the high one, so the bound stops at 180.
    const double upper = std::max<double>(kMinConfigHeight, height - kMinResultsHeight);
    return static_cast<int>(std::clamp(wanted, static_cast<double>(kMinConfigHeight), upper));
}

// Works in pixels and goes back to a fraction: ratio 0.42 at height 500 dragged by 50 gives (210 +
// 50) / 500 = 0.52. A height of zero or less keeps the ratio and avoids the division.
double StatisticsSplit::draggedRatio(double ratio, int height, double dy) {
    if (height <= 0) return ratio;
    return std::clamp((ratio * height + dy) / height, kMinRatio, kMaxRatio);
}

StatisticsSplit::StatisticsSplit(QWidget* config, QWidget* results, QWidget* parent)
    : QWidget(parent), _config(config), _results(results) {
    _configArea = scrollArea(QStringLiteral("stats-config-area"), QMargins(12, 8, 12, 4), 0, &_configColumn, this);
    _resultsArea = scrollArea(QStringLiteral("stats-results-area"), QMargins(12, 4, 12, 12), 0, &_resultsColumn, this);
    _columnArea = scrollArea(QStringLiteral("stats-column-area"), QMargins(12, 8, 12, 12), kNarrowGap, &_column, this);
    _handle = new SplitHandle([this](double dy) { drag(dy); }, this);
    _configColumn->addWidget(_config);
    _configColumn->addStretch(1);
    _resultsColumn->addWidget(_results);
    _resultsColumn->addStretch(1);
    _split = true;
    place();
}

void StatisticsSplit::drag(double dy) {
    if (!_split) return;
    _ratio = draggedRatio(_ratio, height(), dy);
    place();
}

void StatisticsSplit::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void StatisticsSplit::place() {
    const int h = height();
    const bool split = h >= kSplitMinHeight;
    // _placedOnce forces the first pass through, since _split alone may already equal the wanted
    // layout while the sections still sit where the constructor put them.
    if (split != _split || !_placedOnce) {
        _placedOnce = true;
        _split = split;
        // Moving a section to the other area reparents it; the areas keep their stretch last.
        if (split) {
            _configColumn->insertWidget(0, _config);
            _resultsColumn->insertWidget(0, _results);
        } else {
            _column->insertWidget(0, _config);
            _column->insertWidget(1, _results);
            // The count is 2 only on the first fill; afterwards the stretch is already there and
            // the sections go in above it.
            if (_column->count() == 2) _column->addStretch(1);
        }
        // Reparenting hides a widget in Qt, so the sections are shown again after a move.
        _config->show();
        _results->show();
    }
    _configArea->setVisible(split);
    _resultsArea->setVisible(split);
    _handle->setVisible(split);
    _columnArea->setVisible(!split);
    if (split) {
        const int top = configHeight(h, _ratio);
        _configArea->setGeometry(0, 0, width(), top);
        _handle->setGeometry(0, top, width(), kHandleHeight);
        _resultsArea->setGeometry(0, top + kHandleHeight, width(), std::max(0, h - top - kHandleHeight));
    } else {
        _columnArea->setGeometry(0, 0, width(), h);
    }
}

}  // namespace quillon
