// PortableTray: the tray icon and its menu ("Show", "Hide", "Settings", then "Exit") where the
// desktop offers a system tray. The menu exists either way, so the commands can be reached (and
// tested) on desktops without a tray.
//
// Reports each chosen command as "show", "hide", "settings" or "exit"; a left click or a double
// click on the icon is "show". Owned by PortableWindowChannel; UI thread only.
#pragma once

#include <QMenu>
#include <QObject>
#include <QString>

#include <memory>

class QSystemTrayIcon;

namespace quillon::host {

class PortableTray : public QObject {
    Q_OBJECT

public:
    explicit PortableTray(QObject* parent = nullptr);
    ~PortableTray() override;

    QMenu& menu() { return *_menu; }
    bool hasIcon() const { return _icon != nullptr; }

Q_SIGNALS:
    void actionChosen(const QString& action);

private:
    std::unique_ptr<QMenu> _menu;
    QSystemTrayIcon* _icon = nullptr;  // child of this object
};

}  // namespace quillon::host
