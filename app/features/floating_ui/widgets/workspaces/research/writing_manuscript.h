// WritingManuscript: the manuscript the writing preview's Original may come from (PDF, Word or
// text), and the work of reading one: the file dialog, the upload and the backend's reading of
// its text and sections. It holds the file's name, the text, the sections and the scope chosen;
// the preview shows them and owns the Original and the note line, so every step answers what
// they get: the Original's new text, if it changes, and the note.
//
// Only the file's name is ever shown or sent, never where it lives on this machine.
//
// Owned by the preview as a member; UI thread only.
#pragma once

#include "app/core/api/records/document_section.h"
#include "app/core/kit/operation_runner.h"
#include "app/features/writing/manuscript_scopes.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace quillon {

class ProviderContainer;

inline constexpr char kManuscriptUnreadableMessage[] = "Could not read that manuscript.";

class WritingManuscript {
public:
    // What a step gives the preview; none of either leaves that one as it is.
    struct Outcome {
        std::optional<QString> original;
        std::optional<QString> note;
    };

    // `ref` hands the reading its backend client and file dialogs.
    explicit WritingManuscript(ProviderContainer& ref);

    bool reading() const { return _reading; }
    const std::optional<QString>& fileName() const { return _fileName; }
    const QString& text() const { return _text; }
    const std::vector<DocumentSection>& sections() const { return _sections; }
    const QString& scope() const { return _scope; }

    // The manuscript, its sections and scope are forgotten.
    void drop();
    // Narrows the Original to `scope` of the loaded manuscript.
    Outcome choose(const QString& scope);

    // The manuscript file the user picks; none when the dialog is cancelled or fails.
    QCoro::Task<std::optional<QString>> pick();
    // The note that stands while `path` is read; reading() holds from here until read() or
    // stopReading() ends it.
    QString beginReading(const QString& path);
    // Uploads and reads `path`. A manuscript with text becomes the loaded one; one that cannot be
    // read leaves the earlier manuscript and the Original alone and says why in the note. Once
    // `op` is void (the preview gone, Cancel, a newer operation) nothing of this is touched and
    // the outcome is empty.
    QCoro::Task<Outcome> read(OperationRunner::Operation op, QString path);
    void stopReading() { _reading = false; }

private:
    ProviderContainer& _ref;
    bool _reading = false;
    std::optional<QString> _fileName;
    QString _text;
    std::vector<DocumentSection> _sections;
    QString _scope = QString::fromLatin1(kWholeScope);
};

}  // namespace quillon
