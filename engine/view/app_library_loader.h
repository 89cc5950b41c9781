// AppLibraryLoader: finds the application library beside the executable (data/app.so), loads it
// and calls its one entry with the application's messenger, the view and the arguments.
//
// The library is never unloaded: the application's objects, their meta-objects and the code of
// queued tasks stay in it until the process ends. Owned by the host for the life of the process;
// UI thread only.
#pragma once

#include <QLibrary>
#include <QString>

#include <string>
#include <vector>

class QWidget;

namespace quillon::engine {

class BinaryMessenger;

class AppLibraryLoader {
public:
    // QCoreApplication::applicationDirPath() + "/data/app.so".
    static QString defaultLibraryPath();

    explicit AppLibraryLoader(QString libraryPath = defaultLibraryPath());
    AppLibraryLoader(const AppLibraryLoader&) = delete;
    AppLibraryLoader& operator=(const AppLibraryLoader&) = delete;

    // Loads the library and runs the entry. False when the library cannot be loaded, has no
    // entry, or the entry reports a failure; errorString() then says which. Called once.
    bool start(BinaryMessenger& messenger, QWidget* view, const std::vector<std::string>& arguments);

    QString libraryPath() const { return _library.fileName(); }
    QString errorString() const { return _error; }
    // What the entry returned; meaningful once it ran.
    int entryResult() const { return _entryResult; }

private:
    QLibrary _library;
    QString _error;
    int _entryResult = -1;
};

}  // namespace quillon::engine
