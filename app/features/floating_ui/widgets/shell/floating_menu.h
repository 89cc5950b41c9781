// FloatingMenu: the category menu, what the panel shows while the shell is expanded and the start
// of every task. From top to bottom: the product header with four buttons (research projects,
// the user's own tools, settings, close), the Ask strip that opens the command palette, one line
// about the captured selection (or the last capture's failure), a row of the user's enabled
// personal tools, a row of tools recommended for the selection, and the grid of the twelve task
// categories (each tile with a three-line tooltip).
//
// Every control only runs an action the root passes in. The selection line and the
// recommendation depend only on the selection context and are worked out again only when it
// changes: a drag of the window publishes a state per mouse move, and a 100 kB selection must not
// be read again for each. Captured text, window titles and tool names are shown only through
// plain-text views. Stateless otherwise: the root applies new fields on every shell state.
// Owned by the panel frame; UI thread only.
#pragma once

#include "app/core/kit/observable.h"
#include "app/features/context_menu/context_decision.h"
#include "app/features/floating_ui/models/assistant_category.h"
#include "app/core/api/records/personal_app_summary.h"
#include "app/features/text_capture/selection_context.h"

#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QToolButton;

namespace quillon {

class Chip;
class ElidedLabel;
class OverlayCard;
class OverlayHint;
class OverlayIconBadge;

class FloatingMenu : public QWidget {
    Q_OBJECT

public:
    static constexpr int kChipRowHeight = 34;
    static constexpr int kTileGap = 8;
    static constexpr double kTileAspect = 2.15;
    static constexpr int kTileIconSize = 18;
    static constexpr int kTileLabelLines = 2;
    static constexpr int kTileBadgeGap = 6;
    static constexpr std::chrono::milliseconds kTileTooltipDelay{450};
    static constexpr std::chrono::milliseconds kTileTooltipDuration{6000};
    // The selection line folds white space over this many characters from the first visible one;
    // one elided line never shows more.
    static constexpr int kSelectionLineChars = 2000;

    static inline const QString kTitle = QStringLiteral("Quillon AI");
    static inline const QString kSubtitle = QStringLiteral("Your Intelligent Research Companion");
    static inline const QString kAskLabel = QStringLiteral("Ask Quillon");
    static inline const QString kNoSelection = QStringLiteral("Select text in the other app, then open a tool.");

    struct Fields {
        std::function<void(AssistantCategory)> onCategory = {};
        std::function<void()> onSettings = {};
        std::function<void()> onClose = {};
        std::function<void()> onAsk = {};
        std::function<void(const QString&)> onContextTool = {};
        std::function<void()> onMyTools = {};
        std::function<void()> onResearchProjects = {};
        std::vector<PersonalAppSummary> personalApps = {};
        std::optional<SelectionContext> selectionContext = std::nullopt;
        // The failure of the last capture, shown instead of the instruction when there is no text.
        std::optional<QString> failure = std::nullopt;
    };

    explicit FloatingMenu(Fields fields, QWidget* parent = nullptr);
    ~FloatingMenu() override;

    void apply(Fields fields);

    // The selection line for a context: its text with every run of white space made one space,
    // or nothing when there is no visible text.
    static std::optional<QString> selectionLineFor(const std::optional<SelectionContext>& context);
    // The recommendation for a context (the router's answer for "" everywhere without one).
    static ContextDecision recommendationFor(const std::optional<SelectionContext>& context);

    // For tests and screenshots.
    QToolButton* headerButton(const QString& key) const;
    QToolButton* settingsButton() const { return _settings; }
    QToolButton* closeButton() const { return _close; }
    OverlayCard* askStrip() const { return _ask; }
    ElidedLabel* selectionLine() const { return _selectionLine; }
    OverlayHint* failureHint() const { return _failureHint; }
    QWidget* personalRow() const { return _personalRow; }
    QWidget* recommendedRow() const { return _recommendedRow; }
    const std::vector<Chip*>& personalChips() const { return _personalChips; }
    const std::vector<Chip*>& recommendedChips() const { return _recommendedChips; }
    const std::vector<OverlayCard*>& tiles() const { return _tiles; }
    // How often the recommendation was worked out.
    int recommendationCount() const { return _recommendationCount; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* addHeaderButton(QHBoxLayout* row, const QString& tooltip, const QString& key,
                                 std::function<void()> Fields::*action);
    QScrollArea* makeChipRow(QWidget*& row, QHBoxLayout*& chips);
    void applyContext();
    void applyPersonalApps();
    void applyRecommendation();
    void restyle();
    // The tiles' heights at the grid's width: their shape, or what their texts need.
    void fitTiles();

    Fields _fields;
    OverlayIconBadge* _mark = nullptr;
    ElidedLabel* _title = nullptr;
    ElidedLabel* _subtitle = nullptr;
    QToolButton* _research = nullptr;
    QToolButton* _myTools = nullptr;
    QToolButton* _settings = nullptr;
    QToolButton* _close = nullptr;
    OverlayCard* _ask = nullptr;
    QLabel* _askIcon = nullptr;
    ElidedLabel* _askLabel = nullptr;
    ElidedLabel* _selectionLine = nullptr;
    OverlayHint* _failureHint = nullptr;
    QScrollArea* _personalArea = nullptr;
    QWidget* _personalRow = nullptr;
    QHBoxLayout* _personalLayout = nullptr;
    std::vector<Chip*> _personalChips;
    std::vector<PersonalAppSummary> _shownApps;
    bool _appsApplied = false;
    QScrollArea* _recommendedArea = nullptr;
    QWidget* _recommendedRow = nullptr;
    QHBoxLayout* _recommendedLayout = nullptr;
    std::vector<Chip*> _recommendedChips;
    QWidget* _grid = nullptr;
    std::vector<OverlayCard*> _tiles;
    // What the line and the recommendation were last worked out for.
    bool _contextApplied = false;
    std::optional<SelectionContext> _shownContext;
    std::optional<QString> _shownFailure;
    ContextDecision _recommendation;
    int _recommendationCount = 0;
    ListenerHandle _themeListener;
};

}  // namespace quillon
