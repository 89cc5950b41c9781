// StatisticsSplit: the body of the statistics workspace. On a panel at least kSplitMinHeight
// tall the configuration and the results share the height, each in its own scrolling area, with
// a draggable handle between them; the configuration gets clamp(ratio × h, kMinConfigHeight,
// h − kMinResultsHeight) and a drag keeps the ratio within kMinRatio..kMaxRatio. Lower panels
// show one scrolling column: configuration, a gap, results.
//
// The two sections are the owner's widgets; the split only places them (they move between the
// areas when the height crosses the threshold). The ratio lives here, so it survives rebuilds.
// Owned by its parent widget; UI thread only.
#pragma once

#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace quillon {

class StatisticsSplit : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSplitMinHeight = 420;
    static constexpr int kMinConfigHeight = 180;
    static constexpr int kMinResultsHeight = 160;
    static constexpr int kHandleHeight = 10;
    static constexpr int kGripWidth = 42;
    static constexpr int kGripHeight = 3;
    static constexpr int kNarrowGap = 10;
    static constexpr double kInitialRatio = 0.42;
    static constexpr double kMinRatio = 0.28;
    static constexpr double kMaxRatio = 0.72;

    // The configuration's height at body height `height` (split layout only).
    static int configHeight(int height, double ratio);
    // The ratio after dragging the handle by `dy` at body height `height`.
    static double draggedRatio(double ratio, int height, double dy);

    StatisticsSplit(QWidget* config, QWidget* results, QWidget* parent = nullptr);

    double ratio() const { return _ratio; }
    bool isSplit() const { return _split; }
    // Moves the handle by `dy`, as a drag does.
    void drag(double dy);

    QScrollArea* configArea() const { return _configArea; }
    QScrollArea* resultsArea() const { return _resultsArea; }
    QScrollArea* columnArea() const { return _columnArea; }
    QWidget* handle() const { return _handle; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QWidget* _config;
    QWidget* _results;
    double _ratio = kInitialRatio;
    bool _split = false;
    bool _placedOnce = false;
    QScrollArea* _configArea = nullptr;
    QVBoxLayout* _configColumn = nullptr;
    QScrollArea* _resultsArea = nullptr;
    QVBoxLayout* _resultsColumn = nullptr;
    QScrollArea* _columnArea = nullptr;
    QVBoxLayout* _column = nullptr;
    QWidget* _handle = nullptr;
};

}  // namespace quillon
