// DocumentStudioPanel: the document studio, the Create segment of the documents workspace. The
// user picks one of ten document types and writes a brief that the backend drafts into a title
// and a text, or, with "Combined document", picks up to eight files that the backend merges in
// the order listed; edits the draft; and has the backend render it as a Word or PDF file, which
// is saved where the user chooses, opened at once with the default application, or copied as
// text.
//
// One backend operation at a time through an OperationRunner (a draft, a combination, or a
// rendering with its download, save or open): while one runs the type and format choices, the
// add-files button, the file rows' buttons and the four actions are disabled; the text fields
// stay editable, and a draft that completes replaces the title and the draft text. Results
// that arrive after the studio closed are dropped. No failure leaves it busy: the backend's
// refusal shows its message, a reply that cannot be read kUnreadableReplyMessage, a file that
// cannot be written "Could not save <path>." and a refused open its own line; inputs, files and
// the draft stay. Picked files are checked for size before they are read and read no further
// than the limit.
//
// Built by DocumentWorkspace for its Create segment; keeps everything only while shown. Owned by
// its parent widget; the provider container (backend client, file dialogs, opener, temporary
// folders) outlives it. UI thread only.
#pragma once

#include "app/core/api/records/document_draft.h"
#include "app/core/kit/liveness.h"
#include "app/core/kit/observable.h"
#include "app/core/kit/operation_runner.h"
#include "app/features/floating_ui/widgets/base/workspace_frame.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;

namespace quillon {

class ElidedLabel;
class OverlayBusyBanner;
class OverlayFormGroup;
class OverlayHint;
class OverlayPrimaryAction;
class OverlaySectionLabel;
class PanelDropDownField;
class ProviderContainer;
class StudioFileRow;
class GrowingTextField;

inline constexpr int kMaxStudioSources = 8;
inline constexpr qint64 kMaxStudioSourceBytes = 8 * 1024 * 1024;
inline constexpr char kStudioDocumentFolderPrefix[] = "brindlex-doc-";

inline constexpr char kStudioAddFileFirstMessage[] = "Add at least one file to combine.";
inline constexpr char kStudioWriteBriefMessage[] = "Write what this document should include.";
inline constexpr char kStudioDraftBeforeSavingMessage[] = "Write a draft before saving.";
inline constexpr char kStudioDraftBeforeCopyingMessage[] = "Write a draft before copying.";
inline constexpr char kStudioTooManyFilesMessage[] = "Combine at most 8 files at a time.";
inline constexpr char kStudioCopiedMessage[] = "Copied the draft.";

class DocumentStudioPanel : public WorkspaceFrame {
    Q_OBJECT

public:
    struct Arguments {
        std::function<void()> onFieldTap = {};
        // The documents workspace passes false; nothing here depends on it.
        bool hostFlag = false;
    };

    // One file to combine, as picked: the name after the last "/" or "\" and at most
    // kMaxStudioSourceBytes of content.
    struct PickedSource {
        QString name;
        QByteArray bytes;
    };

    static constexpr int kGap = 8;

    DocumentStudioPanel(ProviderContainer& ref, Arguments arguments, QWidget* parent = nullptr);
    ~DocumentStudioPanel() override;

    const QString& typeId() const { return _typeId; }
    const QString& format() const { return _format; }
    const QString& note() const { return _note; }
    const QString& status() const { return _status; }
    const QStringList& questions() const { return _questions; }
    const std::vector<PickedSource>& sources() const { return _sources; }
    bool busy() const { return _runner.busy(); }
    bool isCombined() const;
    bool canExport() const;

    // The user's actions, as the controls call them.
    void chooseType(const QString& id);
    void chooseFormat(const QString& format);
    void addFiles();
    void moveSourceUp(int position);
    void moveSourceDown(int position);
    void removeSource(int position);
    void draft();
    void saveAs();
    void open();
    void copy();

    PanelDropDownField* typeField() const { return _typeField; }
    QPushButton* addFilesButton() const { return _addFiles; }
    OverlayHint* filesHint() const { return _filesHint; }
    const std::vector<StudioFileRow*>& fileRows() const { return _rows; }
    QLineEdit* titleField() const { return _title; }
    OverlaySectionLabel* briefLabel() const { return _briefLabel; }
    GrowingTextField* briefField() const { return _brief; }
    OverlayHint* briefHint() const { return _briefHint; }
    OverlayHint* noteHint() const { return _noteHint; }
    OverlayHint* questionsHint() const { return _questionsHint; }
    ElidedLabel* draftTitle() const { return _draftTitle; }
    GrowingTextField* draftField() const { return _draft; }
    PanelDropDownField* formatField() const { return _formatField; }
    OverlayHint* statusHint() const { return statusLine(); }
    OverlayPrimaryAction* draftButton() const { return _draftButton; }
    QPushButton* saveButton() const { return _save; }
    QPushButton* openButton() const { return _open; }
    QPushButton* copyButton() const { return _copy; }

private:
    enum class Export { save, open };

    QCoro::Task<> pickTask(Liveness::Token life);
    QCoro::Task<> draftTask(OperationRunner::Operation op);
    QCoro::Task<DocumentDraft> requestDraft();
    QCoro::Task<> exportTask(OperationRunner::Operation op, Export kind);
    // The rendered file's bytes, or none (the status says why) when the view should stop.
    QCoro::Task<std::optional<QByteArray>> renderTask(OperationRunner::Operation op);
    void startExport(Export kind);
    void fail(const OperationRunner::Failure& failure);
    void refresh();
    void refreshRows(bool idle);

    ProviderContainer& _ref;
    const Arguments _arguments;
    OperationRunner _runner;
    Liveness _life;

    QString _typeId;
    QString _format;
    QString _note;
    QString _status;
    QStringList _questions;
    std::vector<PickedSource> _sources;

    OverlayFormGroup* _newGroup = nullptr;
    OverlaySectionLabel* _typeLabel = nullptr;
    PanelDropDownField* _typeField = nullptr;
    QPushButton* _addFiles = nullptr;
    OverlayHint* _filesHint = nullptr;
    std::vector<StudioFileRow*> _rows;
    OverlaySectionLabel* _titleLabel = nullptr;
    QLineEdit* _title = nullptr;
    OverlayHint* _titleHint = nullptr;
    OverlaySectionLabel* _briefLabel = nullptr;
    GrowingTextField* _brief = nullptr;
    OverlayHint* _briefHint = nullptr;
    OverlayHint* _noteHint = nullptr;
    OverlayHint* _questionsHint = nullptr;
    ElidedLabel* _draftTitle = nullptr;
    OverlaySectionLabel* _draftLabel = nullptr;
    GrowingTextField* _draft = nullptr;
    OverlayHint* _draftHint = nullptr;
    OverlayFormGroup* _exportGroup = nullptr;
    OverlaySectionLabel* _formatLabel = nullptr;
    PanelDropDownField* _formatField = nullptr;
    OverlayPrimaryAction* _draftButton = nullptr;
    QPushButton* _save = nullptr;
    QPushButton* _open = nullptr;
    QPushButton* _copy = nullptr;
    ListenerHandle _themeListener;
};

}  // namespace quillon
