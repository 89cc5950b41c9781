// WorkspaceFrame: the screen every workspace view is built on, top to bottom: an optional header
// (title, icon, Back and the category's help button), the body in a scroll area (or a body the
// view brings, for a screen that scrolls in parts of its own), and the action bar. The frame also makes the pieces a workspace places where its screen wants them: the busy
// banner, the status line and the error line (in the body, a form group or the action bar), and
// it finds the workspace's in-panel dialog host.
//
// A view derives from the frame, adds its inputs to bodyColumn() and its buttons to the bar, and
// applies its state through apply(): the banner shows while busy, the status line shows its text
// and the error line its message (each hidden when there is none), and the bar's buttons follow
// their own condition and, unless they work while busy, are disabled while busy. A piece the view
// never places waits in a hidden holder, so it never shows loose at the top left. A press on a
// watched field tells the view's onFieldTap (set it again whenever it changes).
//
// Owned by its parent widget; UI thread only.
#pragma once

#include "app/features/floating_ui/models/assistant_category.h"

#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace quillon {

class CategoryHelpButton;
class OverlayActions;
class OverlayBusyBanner;
class OverlayHeader;
class OverlayHint;
class PanelDialogHost;

class WorkspaceFrame : public QWidget {
    Q_OBJECT

public:
    // How the body's scroll area takes the height between the header and the action bar.
    enum class BodyFit {
        // All the height left; the action bar stands at the bottom.
        fill,
        // As tall as the content, never taller than the height left; the action bar sits right
        // under it and the spare height stays below the bar.
        content,
        // No scroll area: the view places a body of its own (placeBody), which takes all the
        // height left.
        own,
    };

    // What the frame is, fixed for its life.
    struct Shape {
        bool header = false;
        // The category whose help the header's help button opens; no button without one.
        std::optional<AssistantCategory> help = std::nullopt;
        BodyFit fit = BodyFit::fill;
        QMargins bodyMargins = QMargins(12, 8, 12, 8);
        int bodySpacing = 8;
    };

    // A button of the bar whose enabled state follows the view's state.
    struct Button {
        QWidget* view = nullptr;
        bool enabled = true;
        // Copying a text already shown may go on while an operation runs.
        bool whileBusy = false;
    };

    struct State {
        bool busy = false;
        QString busyLabel = {};
        QString status = {};
        std::optional<QString> error = std::nullopt;
        std::vector<Button> buttons = {};
    };

    explicit WorkspaceFrame(Shape shape, QWidget* parent = nullptr);
    ~WorkspaceFrame() override;

    void apply(const State& state);

    // Null without a header (or without help).
    OverlayHeader* header() const { return _header; }
    CategoryHelpButton* helpButton() const { return _help; }
    // Null for a frame whose view brings its own body.
    QScrollArea* scrollArea() const { return _scroll; }
    QWidget* body() const { return _body; }
    QVBoxLayout* bodyColumn() const { return _bodyColumn; }
    // Puts the view's own body between the header and the action bar (BodyFit::own only).
    void placeBody(QWidget* body);
    OverlayActions* actionBar() const { return _actions; }
    OverlayBusyBanner* busyBanner() const { return _busyBanner; }
    OverlayHint* statusLine() const { return _statusLine; }
    OverlayHint* errorLine() const { return _errorLine; }
    // Where the view's dialogs and sheets open, over the workspace it is part of.
    PanelDialogHost* dialogHost();

    // A press on `field` (on its viewport for a scrolling editor) calls the current onFieldTap.
    void watchTaps(QWidget* field);
    void setOnFieldTap(std::function<void()> onFieldTap) { _onFieldTap = std::move(onFieldTap); }
    // Tells onFieldTap, for fields that report their own presses.
    void fieldTapped() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> _onFieldTap;
    std::vector<QPointer<QObject>> _tapTargets;
    OverlayHeader* _header = nullptr;
    CategoryHelpButton* _help = nullptr;
    QScrollArea* _scroll = nullptr;
    QWidget* _body = nullptr;
    QVBoxLayout* _bodyColumn = nullptr;
    OverlayActions* _actions = nullptr;
    OverlayBusyBanner* _busyBanner = nullptr;
    OverlayHint* _statusLine = nullptr;
    OverlayHint* _errorLine = nullptr;
};

}  // namespace quillon
