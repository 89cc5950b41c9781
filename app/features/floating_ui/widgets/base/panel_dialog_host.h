// In-panel dialogs and bottom sheets.
//
// The floating window must never activate and takes input only inside its published regions, so
// no dialog here is a window of its own: the host is a child widget laid over the panel, with a
// modal scrim that takes every press, and the dialog or sheet drawn inside it. Closing returns
// the value the dialog was closed with (an empty QVariant when it was dismissed: a press on the
// scrim, Escape, or the host going away), through a callback or an awaitable task.
//
// The host is a child of its panel and dies with it; it owns the content widgets it shows and
// deletes each when its dialog closes. Dialogs stack: the newest is on top and closes first.
// UI thread only.
#pragma once

#include "app/core/kit/observable.h"

#include <QCoroTask>
#include <QMargins>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

namespace quillon {

enum class PanelDialogKind { dialog, bottomSheet };

struct PanelDialogOptions {
    PanelDialogKind kind = PanelDialogKind::dialog;
    // Widest the dialog or sheet may be, logical pixels.
    int maxWidth = 560;
    // Least distance of a dialog from the panel's edges (a sheet uses only the top).
    QMargins insets = QMargins(22, 28, 22, 28);
    // A press on the scrim or Escape closes with no value.
    bool dismissible = true;
};

class PanelDialogHost : public QWidget {
    Q_OBJECT

public:
    using OnClosed = std::function<void(const QVariant& value)>;

    static constexpr int kSheetRadius = 28;
    // The scrim's opacity in the light theme; the dark theme's is denser (StateColors::scrim).
    static constexpr double kScrimOpacity = 0.4;
    // A sheet is never taller than this share of the panel.
    static constexpr double kSheetMaxHeightShare = 9.0 / 16.0;

    // The host laid over `panel`, created on first use.
    static PanelDialogHost* forPanel(QWidget* panel);
    // The host that shows `inside` (any widget within a dialog's content), or null.
    static PanelDialogHost* of(const QWidget* inside);
    // Closes the dialog whose content holds `inside` (and any dialog above it) with `value`.
    // Returns false when `inside` is in no dialog.
    static bool closeFrom(const QWidget* inside, const QVariant& value = {});

    ~PanelDialogHost() override;

    // Shows `content` in a new dialog on top; `onClosed` runs once, after the dialog is gone.
    void open(QWidget* content, PanelDialogOptions options, OnClosed onClosed = {});
    // As open; the task ends with the value the dialog was closed with. It resumes from the
    // event loop, never inside the press that closed it, and also when the host is destroyed, so
    // the awaiting code must check that its own object still lives.
    QCoro::Task<QVariant> exec(QWidget* content, PanelDialogOptions options);

    // Closes the top dialog with `value`.
    void close(const QVariant& value = {});
    int depth() const { return static_cast<int>(_layers.size()); }
    // The content of the top dialog, or null.
    QWidget* topContent() const;
    // The frame (rounded box) of the top dialog, or null.
    QWidget* topFrame() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Layer {
        QPointer<QWidget> layer;
        QPointer<QWidget> frame;
        QPointer<QWidget> content;
        PanelDialogOptions options;
        OnClosed onClosed;
    };

    explicit PanelDialogHost(QWidget* panel);
    void closeAt(std::size_t index, const QVariant& value);
    void relayout();
    void placeLayer(const Layer& layer);

    QPointer<QWidget> _panel;
    std::vector<Layer> _layers;
    ListenerHandle _themeListener;

    friend class PanelDialogLayer;
};

}  // namespace quillon
