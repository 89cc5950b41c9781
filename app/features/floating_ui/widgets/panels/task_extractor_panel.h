// TaskExtractorPanel: the panel of the tasks category. It turns a text (usually the selection
// captured from another application) into a list of next steps on the backend, and has the
// backend write that text's tasks into a checklist (DOCX), an action register (CSV) or a draft
// reminder (TXT), which the user saves where they choose. Nothing is sent to anyone.
//
// One backend operation at a time (an extraction, or an export with its download and save)
// through an OperationRunner; every step checks that the panel is still shown, so a result that
// arrives after it closed is dropped and nothing is saved. The name the backend suggests is
// cleaned (safeSaveName) and ends in the kind's extension; the file is written by saveBytes, so
// "Saved …" is said only once it is on disk and a failed write leaves an older file as it was.
// Capturing a selection is not a busy state.
//
// The assistant window builds it without an identity key and calls apply() with every newer
// state, so a new capture reaches an open panel as a new text (taken only while the user has not
// edited the source box). Owned by its parent widget; the provider container outlives it. UI
// thread only.
#pragma once

#include "app/core/kit/liveness.h"
#include "app/core/kit/operation_runner.h"
#include "app/core/window/file_dialog_service.h"
#include "app/features/floating_ui/widgets/overlay/mini_app_picker.h"
#include "app/features/text_capture/capture_messages.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QPlainTextEdit;
class QPushButton;

namespace quillon {

class AnalysisFrame;
class CaptureSelectionButton;
class OverlayFormGroup;
class OverlayPrimaryAction;
class OverlaySectionLabel;
class ProviderContainer;

inline constexpr char kTasksInitialMessage[] = "Tasks are written from the text. Nothing is sent.";
inline constexpr char kTasksNoSourceMessage[] = "Select or paste the source text first.";
inline constexpr char kTasksExtractedMessage[] = "The task list is written from your text. Nothing was sent.";
inline constexpr char kTasksNotSavedMessage[] = "Export was not saved.";
inline constexpr char kTasksNoExportFileMessage[] = "The backend did not return the exported file.";

// One export kind with the file type it saves.
struct TaskExportKind {
    QString id;
    QString label;
    QString description;
    Icon icon;
    QString extension;
};

// The three kinds, in the picker's order.
const std::vector<TaskExportKind>& taskExportKinds();
// The kind `id`; an unknown id saves as the checklist does.
const TaskExportKind& taskExportKind(const QString& id);
// The name the save dialog suggests for a backend's `filename`: cleaned, ending in ".<extension>"
// (appended when it does not), "tasks.<extension>" when nothing is left.
QString taskExportFileName(const QString& filename, const QString& extension);

class TaskExtractorPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMinSourceLines = 4;
    static constexpr int kMaxSourceLines = 8;

    struct Arguments {
        // The selection session's text, "" without one.
        QString text = {};
        std::function<void()> onBack = {};
        std::function<void()> onFieldTap = {};
    };

    TaskExtractorPanel(ProviderContainer& ref, Arguments arguments, QWidget* parent = nullptr);
    ~TaskExtractorPanel() override;

    // Newer arguments from the assistant window: a text other than the last one given is
    // offered to the source box (see adopt).
    void apply(Arguments arguments);

    QString source() const;
    const QString& kind() const { return _kind; }
    const QString& message() const { return _message; }
    const QString& result() const { return _result; }
    bool busy() const { return _runner.busy(); }
    bool capturing() const { return _capturing; }

    // The user's actions, as the controls call them.
    void selectKind(const QString& id);
    void extract();
    void exportList();
    void captureSelection();
    void copy();
    // Takes `text` into the source box unless it is blank, or the user edited the box and
    // `force` is clear; answers whether it was taken.
    bool adopt(const QString& text, bool force);

    AnalysisFrame* frame() const { return _frame; }
    QPlainTextEdit* sourceField() const { return _source; }
    CaptureSelectionButton* captureButton() const { return _capture; }
    MiniAppPicker* kindPicker() const { return _picker; }
    OverlayPrimaryAction* extractButton() const { return _extractButton; }
    QPushButton* saveButton() const { return _saveButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> extractTask(OperationRunner::Operation op, QString source);
    QCoro::Task<> exportTask(OperationRunner::Operation op, QString source, QString kind);
    QCoro::Task<> captureTask(Liveness::Token alive);
    void refresh();

    ProviderContainer& _ref;
    Arguments _arguments;
    OperationRunner _runner;
    Liveness _life;

    QString _kind = QStringLiteral("checklist");
    QString _message;
    QString _result;
    QString _lastAdopted;
    bool _capturing = false;

    AnalysisFrame* _frame = nullptr;
    OverlayFormGroup* _group = nullptr;
    QWidget* _sourceBlock = nullptr;
    QPlainTextEdit* _source = nullptr;
    CaptureSelectionButton* _capture = nullptr;
    MiniAppPicker* _picker = nullptr;
    OverlayPrimaryAction* _extractButton = nullptr;
    QPushButton* _saveButton = nullptr;
};

}  // namespace quillon
