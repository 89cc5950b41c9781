// FloatingShellState: everything the floating window shows, as one immutable record: the open
// panel, where the orb is, visibility and drag, the open category and the panel's title, the
// shortcut recording and its error, the Ask prompt, the last window layout, the selection
// session, the writing tool's settings, the context tool, the user's personal apps and whether a
// tool run is under way.
//
// Owned by the shell controller, which replaces it as a whole through copyWith on every change
// and publishes each new state; views only read it. A plain value; UI thread.
#pragma once

#include "app/core/window/overlay_layout.h"
#include "app/features/floating_ui/models/assistant_category.h"
#include "app/features/floating_ui/models/floating_ui_mode.h"
#include "app/core/api/records/personal_app_summary.h"
#include "app/features/text_capture/selection_session.h"
#include "app/features/writing/writing_tools.h"

#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

namespace quillon {

class FloatingShellState {
public:
    // What a copy changes. A field left unset keeps its current value. A clear flag makes its
    // field absent (`clearSession`: the idle session) and wins over a value given in the same
    // call. `layout` cannot be made absent again; `contextToolId` is reset with the empty text.
    struct Changes {
        std::optional<FloatingUiMode> mode = std::nullopt;
        std::optional<QPointF> orbScreen = std::nullopt;
        std::optional<bool> visible = std::nullopt;
        std::optional<bool> dragging = std::nullopt;
        std::optional<AssistantCategory> selectedCategory = std::nullopt;
        std::optional<QString> resultTitle = std::nullopt;
        std::optional<bool> hotkeyCapture = std::nullopt;
        std::optional<QString> hotkeyError = std::nullopt;
        std::optional<QString> askPrompt = std::nullopt;
        std::optional<OverlayLayout> layout = std::nullopt;
        std::optional<SelectionSession> session = std::nullopt;
        std::optional<QString> writingToolId = std::nullopt;
        std::optional<WritingOptionValues> writingOptions = std::nullopt;
        std::optional<bool> showWritingDiff = std::nullopt;
        std::optional<QString> contextToolId = std::nullopt;
        std::optional<std::vector<PersonalAppSummary>> personalApps = std::nullopt;
        std::optional<bool> runInProgress = std::nullopt;
        bool clearCategory = false;
        bool clearResult = false;
        bool clearSession = false;
        bool clearHotkeyError = false;
    };

    static constexpr QPointF kInitialOrbScreen{80, 160};
    static inline const QString kInitialWritingToolId = QStringLiteral("qx_academic_polish");

    // The initial state: collapsed, visible, the orb at (80, 160), the idle session and the
    // "qx_academic_polish" writing tool.
    FloatingShellState() = default;

    FloatingShellState copyWith(const Changes& changes) const;

    FloatingUiMode mode() const { return _mode; }
    // The orb's top-left corner on the screen, logical pixels.
    QPointF orbScreen() const { return _orbScreen; }
    bool visible() const { return _visible; }
    bool dragging() const { return _dragging; }
    const std::optional<AssistantCategory>& selectedCategory() const { return _selectedCategory; }
    // The open panel's title: a category's label, a tool's label or "Meeting Notetaker".
    const std::optional<QString>& resultTitle() const { return _resultTitle; }
    // Settings is waiting for a new shortcut chord.
    bool hotkeyCapture() const { return _hotkeyCapture; }
    const std::optional<QString>& hotkeyError() const { return _hotkeyError; }
    const QString& askPrompt() const { return _askPrompt; }
    const std::optional<OverlayLayout>& layout() const { return _layout; }
    const SelectionSession& session() const { return _session; }
    const QString& writingToolId() const { return _writingToolId; }
    const WritingOptionValues& writingOptions() const { return _writingOptions; }
    bool showWritingDiff() const { return _showWritingDiff; }
    // The tool a recommendation or command opened, or the personal app to open; empty for none.
    const QString& contextToolId() const { return _contextToolId; }
    const std::vector<PersonalAppSummary>& personalApps() const { return _personalApps; }
    // A tool run has started and not ended yet. Its phase turns to `preview` with the first
    // streamed text, so the phase alone would let a second run start, or a half-written answer
    // be written back, while the stream still goes on.
    bool runInProgress() const { return _runInProgress; }
    // What the views that run tools and write results back (the workbench, the writing preview)
    // and the orb show as busy: a busy phase, or a run under way.
    bool isBusy() const { return _session.isBusy() || _runInProgress; }

    bool operator==(const FloatingShellState& other) const;

private:
    FloatingUiMode _mode = FloatingUiMode::collapsed;
    QPointF _orbScreen = kInitialOrbScreen;
    bool _visible = true;
    bool _dragging = false;
    std::optional<AssistantCategory> _selectedCategory;
    std::optional<QString> _resultTitle;
    bool _hotkeyCapture = false;
    std::optional<QString> _hotkeyError;
    QString _askPrompt;
    std::optional<OverlayLayout> _layout;
    SelectionSession _session;
    QString _writingToolId = kInitialWritingToolId;
    WritingOptionValues _writingOptions;
    bool _showWritingDiff = false;
    QString _contextToolId;
    std::vector<PersonalAppSummary> _personalApps;
    bool _runInProgress = false;
};

// Field by field; OverlayLayout has no comparison of its own.
bool sameOverlayLayout(const OverlayLayout& a, const OverlayLayout& b);

}  // namespace quillon
