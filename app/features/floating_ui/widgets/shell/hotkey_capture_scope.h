// HotkeyCaptureScope: records a new global shortcut while Settings waits for one. While active it
// takes the keyboard focus for the view it wraps and watches every key press that reaches any
// widget of that view's window (a focused text field included); a press that makes a whole
// chord (HotkeyBinding::fromKeyEvent) is handed to `onBinding` and goes no further, anything
// else (a modifier alone, a key that cannot be bound) passes on unchanged.
//
// The application-wide event filter is installed only while active, so the window pays nothing
// when no shortcut is being recorded. Owned by the view it wraps; UI thread only.
#pragma once

#include "app/features/preferences/hotkey_binding.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace quillon {

class HotkeyCaptureScope : public QObject {
    Q_OBJECT

public:
    HotkeyCaptureScope(QWidget* scope, std::function<void(HotkeyBinding)> onBinding);
    ~HotkeyCaptureScope() override;

    void setActive(bool active);
    bool isActive() const { return _active; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> _scope;
    std::function<void(HotkeyBinding)> _onBinding;
    bool _active = false;
};

}  // namespace quillon
