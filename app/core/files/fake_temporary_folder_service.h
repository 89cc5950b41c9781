// FakeTemporaryFolderService: the in-process TemporaryFolderService of tests: makes its folders
// inside `parent` (a test's own folder) and records them. UI thread; owned by the test.
#pragma once

#include "app/core/files/temporary_folder_service.h"

#include <QStringList>

namespace quillon {

class FakeTemporaryFolderService : public TemporaryFolderService {
public:
    explicit FakeTemporaryFolderService(QString parent) : _parent(std::move(parent)) {}

    std::optional<QString> create(const QString& prefix) override;

    const QStringList& created() const { return _created; }

private:
    QString _parent;
    QStringList _created;
};

}  // namespace quillon
