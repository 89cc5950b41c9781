// DocumentOpener: hands a file to the operating system to open with the default application for
// its type (the studios' "Open").
//
// open() answers whether the system accepted the request; it does not wait for the application.
// The path goes over as one argument that no command interpreter parses, so a name with spaces,
// quotes, "&", ";" or "$(...)" names exactly that file. Production: SystemDocumentOpener; tests
// and the default graph: FakeDocumentOpener. Owned by the provider container
// (documentOpenerProvider); UI thread only.
#pragma once

#include <QString>

namespace quillon {

class DocumentOpener {
public:
    virtual ~DocumentOpener() = default;

    virtual bool open(const QString& path) = 0;
};

}  // namespace quillon
