// DataWorkspace: the panel of the data category. It hosts the statistics workspace or the
// spreadsheet workspace and switches between them with the "data-mode" control (Stats, Sheets).
// The mode is decided once from the context tool id (a statistics tool or none: Stats; any other
// id: Sheets); after that only the switch changes it. Switching builds the other workspace
// afresh, so the one left behind drops its uploads and results.
//
// Built by the assistant window under the key "data-" + the context tool id; onBack and
// onFieldTap go unchanged to the hosted workspace. Owned by its parent widget; the provider
// container outlives it. UI thread only.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace quillon {

class ProviderContainer;
class SegmentedButtons;
class SpreadsheetWorkspace;
class StatisticsWorkspace;

class DataWorkspace : public QWidget {
    Q_OBJECT

public:
    struct Arguments {
        std::function<void()> onBack = {};
        std::function<void()> onFieldTap = {};
        // The shell's context tool id; empty when the category was opened without one.
        QString toolId = {};
    };

    static constexpr int kSwitchGap = 4;

    DataWorkspace(ProviderContainer& ref, Arguments arguments, QWidget* parent = nullptr);

    bool statisticsMode() const { return _statisticsMode; }
    // Shows the chosen side; choosing the shown one changes nothing.
    void chooseMode(bool statistics);

    // The hosted workspace of the current mode (the other is null).
    StatisticsWorkspace* statistics() const { return _statistics; }
    SpreadsheetWorkspace* spreadsheet() const { return _spreadsheet; }
    SegmentedButtons* modeSwitch() const { return _switch; }

private:
    void rebuild();
    SegmentedButtons* makeSwitch(QWidget* parent);

    ProviderContainer& _ref;
    const Arguments _arguments;
    bool _statisticsMode;
    QVBoxLayout* _column = nullptr;
    QWidget* _hosted = nullptr;
    StatisticsWorkspace* _statistics = nullptr;
    SpreadsheetWorkspace* _spreadsheet = nullptr;
    SegmentedButtons* _switch = nullptr;
};

}  // namespace quillon
