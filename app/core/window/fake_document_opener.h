// FakeDocumentOpener: the in-process DocumentOpener of tests and of the default graph. Records
// every path it is given and answers with `accepts` (true unless a test refuses). UI thread;
// owned by the provider container or the test.
#pragma once

#include "app/core/window/document_opener.h"

#include <QStringList>

namespace quillon {

class FakeDocumentOpener : public DocumentOpener {
public:
    bool open(const QString& path) override;

    const QStringList& opened() const { return _opened; }
    bool accepts = true;

private:
    QStringList _opened;
};

}  // namespace quillon
