#include "engine/view/app_library_loader.h"

#include "engine/view/app_entry.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <utility>

namespace quillon::engine {

QString AppLibraryLoader::defaultLibraryPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data/app.so");
}

AppLibraryLoader::AppLibraryLoader(QString libraryPath) {
    _library.setFileName(std::move(libraryPath));
    // Functions are bound on their first call, as the dynamic linker does by default: binding all
    // of them here (about 1,100 look-ups through every loaded library) was a quarter of loading
    // the library, before the first map. A library built against other libraries still fails
    // here on its data references (virtual tables among them), which are always bound at load.
    // Kept loaded, see the header.
    _library.setLoadHints(QLibrary::PreventUnloadHint);
}

bool AppLibraryLoader::start(BinaryMessenger& messenger, QWidget* view, const std::vector<std::string>& arguments) {
    // QLibrary would also try other names (lib prefix, version suffixes); only this file counts.
    if (!QFileInfo(_library.fileName()).isFile()) {
        _error = QStringLiteral("the application library %1 does not exist").arg(_library.fileName());
        return false;
    }
    if (!_library.load()) {
        _error = QStringLiteral("the application library could not be loaded: %1").arg(_library.errorString());
        return false;
    }
    auto entry = reinterpret_cast<QuillonAppEntry>(_library.resolve(kAppEntrySymbol));
    if (entry == nullptr) {
        _error = QStringLiteral("the application library has no entry %1").arg(QLatin1String(kAppEntrySymbol));
        return false;
    }
    std::vector<const char*> argv;
    argv.reserve(arguments.size());
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    QuillonAppContext context;
    context.messenger = &messenger;
    context.view = view;
    context.argumentCount = static_cast<int>(argv.size());
    context.arguments = argv.empty() ? nullptr : argv.data();
    _entryResult = entry(&context);
    if (_entryResult != 0) {
        _error = QStringLiteral("the application's entry failed with code %1").arg(_entryResult);
        return false;
    }
    return true;
}

}  // namespace quillon::engine
