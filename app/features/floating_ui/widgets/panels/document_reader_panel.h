// DocumentReaderPanel: the Read file segment of the documents workspace. The user uploads one
// DOCX, PDF or TXT to the backend's reader area (and, to compare, a second version), then runs
// one of five reader operations on the uploaded copy; the answer comes from that file only and
// is shown as formatted output that can be copied.
//
// One backend step at a time (an upload or an operation) through an OperationRunner: while one
// runs the picker, both file buttons, the run button and Copy are disabled, and a step that ends
// after the panel has gone is dropped. The file dialog is not a step: the panel turns busy only
// once a file was chosen. Failures keep the uploads and the last result; the status line shows
// the backend's message, or "The backend's reply could not be read." for anything else.
//
// Built only by DocumentWorkspace. Owned by its parent widget; the provider container outlives
// it. UI thread only.
#pragma once

#include "app/core/kit/json.h"
#include "app/core/kit/operation_runner.h"
#include "app/features/floating_ui/widgets/overlay/mini_app_picker.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QLineEdit;
class QPushButton;

namespace quillon {

class AnalysisFrame;
class OverlayFormGroup;
class OverlayHint;
class OverlayPrimaryAction;
class ProviderContainer;

inline constexpr char kReaderImportFirstMessage[] = "Import a document first.";
inline constexpr char kReaderNoCopyKeptMessage[] = "The backend kept no copy of the file.";
inline constexpr char kReaderDoneMessage[] = "Read from the file.";
inline constexpr char kRunBeforeCopyMessage[] = "Run a tool before copying.";

// One reader operation as the picker and the run button show it.
struct ReaderOperation {
    QString id;
    QString label;
    QString description;
    Icon icon;
    QString runLabel;
    QString busyLabel;
};

// The five operations, in the picker's order.
const std::vector<ReaderOperation>& readerOperations();
// The operation `id`, or "summarise" for an id that is none of them.
const ReaderOperation& readerOperation(const QString& id);

class DocumentReaderPanel : public QWidget {
    Q_OBJECT

public:
    struct Arguments {
        std::function<void()> onBack = {};
        std::function<void()> onFieldTap = {};
        QString initialAction = {};
    };

    DocumentReaderPanel(ProviderContainer& ref, Arguments arguments, QWidget* parent = nullptr);
    ~DocumentReaderPanel() override;

    const QString& action() const { return _action; }
    const QString& fileId() const { return _fileId; }
    const QString& rightFileId() const { return _rightFileId; }
    const QString& fileName() const { return _fileName; }
    const QString& rightFileName() const { return _rightFileName; }
    const QString& message() const { return _message; }
    const QString& result() const { return _result; }
    bool busy() const { return _runner.busy(); }

    // The user's actions, as the controls call them.
    void selectAction(const QString& id);
    void importFile(bool otherVersion);
    void run();
    void copy();

    AnalysisFrame* frame() const { return _frame; }
    MiniAppPicker* picker() const { return _picker; }
    QPushButton* fileButton() const { return _fileButton; }
    QPushButton* otherFileButton() const { return _otherButton; }
    QLineEdit* questionField() const { return _question; }
    OverlayPrimaryAction* runButton() const { return _runButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> pickTask(OperationRunner::Operation watch, bool otherVersion);
    QCoro::Task<> uploadTask(OperationRunner::Operation op, QString path, bool otherVersion);
    QCoro::Task<> runTask(OperationRunner::Operation op, QString action, Json body);
    // Every backend step: busy with the status line cleared, then the step.
    void busyCall(OperationRunner::Body body);
    void refresh();

    ProviderContainer& _ref;
    const Arguments _arguments;
    OperationRunner _runner;

    QString _action;
    QString _fileId;
    QString _rightFileId;
    QString _fileName;
    QString _rightFileName;
    QString _message;
    QString _result;

    AnalysisFrame* _frame = nullptr;
    OverlayFormGroup* _group = nullptr;
    OverlayHint* _intro = nullptr;
    MiniAppPicker* _picker = nullptr;
    QPushButton* _fileButton = nullptr;
    QLineEdit* _question = nullptr;
    QPushButton* _otherButton = nullptr;
    OverlayPrimaryAction* _runButton = nullptr;
};

}  // namespace quillon
