// PortableTray: the tray icon and its menu ("Show", "Hide", "Settings", then "Exit") where the
// desktop offers a system tray. The menu exists either way, so the commands can be reached (and
// tested) on desktops without a tray.
//
// The icon comes later than the menu, when placeIcon is called: asking the desktop whether it has
// a tray connects to the session bus, and where no bus runs, D-Bus first starts a program that
// looks for one. That is a tenth of the start-up and more, so the window channel asks only
// once the window is on the screen.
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
    // Puts the icon in the desktop's tray where there is one; only the first call looks.
    void placeIcon();
    // Whether placeIcon has looked for the desktop's tray (with or without finding one).
    bool iconPlaced() const { return _iconPlaced; }
    bool hasIcon() const { return _icon != nullptr; }

Q_SIGNALS:
    void actionChosen(const QString& action);

private:
    std::unique_ptr<QMenu> _menu;
    QSystemTrayIcon* _icon = nullptr;  // child of this object
    bool _iconPlaced = false;
};

}  // namespace quillon::host
