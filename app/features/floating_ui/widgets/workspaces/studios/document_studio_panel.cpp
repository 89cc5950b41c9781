/*
 * Collects a document request, sends it for drafting, lets the user edit the draft and exports it
 * as Word or PDF. Input sits in the widgets and in members such as _typeId, _format, _sources and
 * _status; handlers change those and call refresh(), which derives the whole view from them.
 * Drafting and exporting run as coroutines through _runner, and their operation is tested after an
 * await before the panel is touched. Picking files runs outside it, guarded by the panel's life
 * token. The constructor makes the fixed widgets before the first refresh(), which relies on them.
 */
#include "app/features/floating_ui/widgets/workspaces/studios/document_studio_panel.h"

#include "app/core/api/brindlex_api.h"
#include "app/core/api/upload_source.h"
#include "app/core/kit/async.h"
#include "app/core/kit/provider_container.h"
#include "app/core/kit/text.h"
#include "app/core/window/file_dialog_service.h"
#include "app/features/documents/studio_document_type.h"
#include "app/features/documents/studio_save_name.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/base/panel_drop_down_field.h"
#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/overlay/overlay_actions.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_banner.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_workspace_frame.h"
#include "app/features/floating_ui/widgets/workspaces/studios/studio_file_export.h"
#include "app/features/floating_ui/widgets/workspaces/studios/studio_file_row.h"
#include "app/providers.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

namespace quillon {

namespace {

constexpr int kButtonIconSize = 16;
constexpr int kBriefHintLines = 3;
constexpr int kCombinedBriefMinLines = 2;
constexpr int kBriefMinLines = 3;
constexpr int kBriefMaxLines = 4;
constexpr int kDraftMinLines = 4;
constexpr int kDraftMaxLines = 8;

const QString kDocx = QStringLiteral("docx");
const QString kPdf = QStringLiteral("pdf");

struct FormatChoice {
    QString value;
    QString label;
};

// The order matters: the drop-down's index is looked up here, and refresh() selects index 1 for
// PDF and 0 for Word. A new format needs that line and chooseFormat() changed too.
const std::vector<FormatChoice>& formatChoices() {
    static const std::vector<FormatChoice> choices = {{kDocx, QStringLiteral("Word (.docx)")},
                                                      {kPdf, QStringLiteral("PDF")}};
    return choices;
}

OverlayHint* hintLine(const QString& key, QWidget* parent, int maxLines = ElidedLabel::kUnlimitedLines) {
    auto* hint = new OverlayHint(parent);
    hint->setObjectName(key);
    hint->setMaxLines(maxLines);
    return hint;
}

// What the picked files gave: the sources read and the counts the status line reports.
struct PickResult {
    std::vector<DocumentStudioPanel::PickedSource> sources;
    int tooLarge = 0;
    int unreadable = 0;
};

// Reads at most the limit and one byte more, so a file that grew after its size was checked is
// still caught without reading it whole.
void readPicked(const QString& path, PickResult& result) {
    const QFileInfo info(path);
    // A device or a pipe has no size to check and may never end: only regular files are read.
    if (!info.isFile()) {
        ++result.unreadable;
        return;
    }
    if (info.size() > kMaxStudioSourceBytes) {
        ++result.tooLarge;
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ++result.unreadable;
        return;
    }
    QByteArray bytes = file.read(kMaxStudioSourceBytes + 1);
    // A failed read can still hand back some bytes, which would pass for a short file; the error
    // state tells the two apart.
    if (file.error() != QFileDevice::NoError) {
        ++result.unreadable;
        return;
    }
    // With a limit of L, a file that has grown past it gives L + 1 bytes and is refused here,
    // while one of exactly L bytes passes.
    if (bytes.size() > kMaxStudioSourceBytes) {
        ++result.tooLarge;
        return;
    }
    result.sources.push_back({uploadNameOf(path), std::move(bytes)});
}

}  // namespace

DocumentStudioPanel::DocumentStudioPanel(ProviderContainer& ref, Arguments arguments, QWidget* parent)
    : WorkspaceFrame({}, parent),
      _ref(ref),
      _arguments(std::move(arguments)),
      _runner([this] { refresh(); }),
      _typeId(QStringLiteral("letter")),
      _format(kDocx) {
    setOnFieldTap(_arguments.onFieldTap);
    scrollArea()->setObjectName(QStringLiteral("document-studio-scroll"));
    QWidget* body = this->body();

    _typeLabel = new OverlaySectionLabel({.text = QStringLiteral("Document type")}, body);
    _typeField = new PanelDropDownField(body);
    _typeField->setObjectName(QStringLiteral("document-type"));
    _typeField->setAccessibleName(QStringLiteral("Document type"));
    QStringList typeLabels;
    for (const StudioDocumentType& type : studioDocumentTypes()) typeLabels.append(type.label);
    // Filled before the signal is connected, so an index change raised by filling does not reach
    // chooseType().
    _typeField->setOptions(typeLabels);
    connect(_typeField, &PanelDropDownField::currentIndexChanged, this, [this](int index) {
        const auto& all = studioDocumentTypes();
        // A negative index, as for no selection, is ignored. When refresh() sets the index itself,
        // chooseType() gets the type already in force and returns, so the two do not call each
        // other endlessly.
        if (index >= 0 && index < static_cast<int>(all.size())) chooseType(all[static_cast<std::size_t>(index)].id);
    });

    _addFiles = makeStyledButton(QString(), QStringLiteral("document-add-files"), ButtonStyle::outlined, body);
    _addFiles->setIconSize(QSize(kButtonIconSize, kButtonIconSize));
    connect(_addFiles, &QPushButton::clicked, this, [this] { addFiles(); });
    _filesHint = hintLine(QStringLiteral("document-files-hint"), body);

    _titleLabel = new OverlaySectionLabel({.text = QStringLiteral("Title (optional)")}, body);
    _title = new QLineEdit(body);
    _title->setObjectName(QStringLiteral("document-title"));
    _title->setAccessibleName(QStringLiteral("Title (optional)"));
    watchTaps(_title);
    // From here on a text change runs refresh(), which uses widgets made further down, so the
    // constructor must not alter the title before it ends. The title matters to refresh() because
    // the export buttons and the draft's title line depend on it.
    connect(_title, &QLineEdit::textChanged, this, [this] { refresh(); });
    _titleHint = hintLine(QStringLiteral("document-title-hint"), body);
    _titleHint->apply({.text = QStringLiteral("Shown at the top of the Word or PDF.")});

    _briefLabel = new OverlaySectionLabel(body);
    _brief = new GrowingTextField(kBriefMinLines, kBriefMaxLines, body);
    _brief->setObjectName(QStringLiteral("document-brief"));
    // Text changes are not connected to refresh() here: nothing in it reads the brief's text, and
    // draft() checks that when pressed.
    _brief->setOnTap([this] { fieldTapped(); });
    _briefHint = hintLine(QStringLiteral("document-brief-hint"), body, kBriefHintLines);

    busyBanner()->setObjectName(QStringLiteral("document-busy"));
    _noteHint = hintLine(QStringLiteral("document-note"), body);
    _questionsHint = hintLine(QStringLiteral("document-questions"), body);

    _draftTitle = new ElidedLabel(QString(), ElidedLabel::kUnlimitedLines, body);
    _draftTitle->setObjectName(QStringLiteral("document-draft-title"));
    _draftLabel = new OverlaySectionLabel({.text = QStringLiteral("Draft")}, body);
    _draft = new GrowingTextField(kDraftMinLines, kDraftMaxLines, body);
    _draft->setObjectName(QStringLiteral("document-draft"));
    _draft->setAccessibleName(QStringLiteral("Draft"));
    _draft->setOnTap([this] { fieldTapped(); });
    connect(_draft, &QPlainTextEdit::textChanged, this, [this] { refresh(); });
    _draftHint = hintLine(QStringLiteral("document-draft-hint"), body);
    _draftHint->apply({.text = QStringLiteral("Edit the wording here. Save uses this text.")});

    _newGroup = new OverlayFormGroup(body);
    _newGroup->setObjectName(QStringLiteral("document-new"));
    bodyColumn()->addWidget(_newGroup);

    _formatLabel = new OverlaySectionLabel({.text = QStringLiteral("File")}, body);
    _formatField = new PanelDropDownField(body);
    _formatField->setObjectName(QStringLiteral("document-format"));
    _formatField->setAccessibleName(QStringLiteral("File"));
    QStringList formatLabels;
    for (const FormatChoice& choice : formatChoices()) formatLabels.append(choice.label);
    _formatField->setOptions(formatLabels);
    connect(_formatField, &PanelDropDownField::currentIndexChanged, this, [this](int index) {
        const auto& all = formatChoices();
        if (index >= 0 && index < static_cast<int>(all.size())) chooseFormat(all[static_cast<std::size_t>(index)].value);
    });
    statusLine()->setObjectName(QStringLiteral("document-status"));
    _exportGroup = new OverlayFormGroup(body);
    _exportGroup->setObjectName(QStringLiteral("document-export"));
    bodyColumn()->addWidget(_exportGroup);
    bodyColumn()->addStretch(1);

    _draftButton = new OverlayPrimaryAction(this);
    _save = makeStyledButton(QStringLiteral("Save as"), QStringLiteral("document-save"), ButtonStyle::tonal, this);
    connect(_save, &QPushButton::clicked, this, [this] { saveAs(); });
    _open = makeStyledButton(QStringLiteral("Open"), QStringLiteral("document-open"), ButtonStyle::outlined, this);
    connect(_open, &QPushButton::clicked, this, [this] { open(); });
    _copy = makeStyledButton(QStringLiteral("Copy text"), QStringLiteral("document-copy"), ButtonStyle::outlined, this);
    connect(_copy, &QPushButton::clicked, this, [this] { copy(); });
    actionBar()->apply({.actions = {_save, _open, _copy}, .primary = _draftButton});

    // Every optional child goes through the group once, so the first state parks those it leaves
    // out instead of leaving them loose on the body.
    _newGroup->apply({.children = {_typeLabel, _typeField, _addFiles, _filesHint, _titleLabel, _title, _titleHint,
                                   _briefLabel, _brief, _briefHint, busyBanner(), _noteHint, _questionsHint, _draftTitle,
                                   _draftLabel, _draft, _draftHint}});
    _exportGroup->apply({.children = {_formatLabel, _formatField, statusLine()}});
    // Registered once the widgets exist. refresh() takes the upload icon's colour and the bold
    // title style from the theme in force, so a theme change needs a full pass.
    _themeListener = Theme::listen([this](const Theme&) { refresh(); });
    refresh();
}

// Ends the life token, so a file dialog answered after this makes pickTask() stop before it
// touches the panel.
DocumentStudioPanel::~DocumentStudioPanel() { _life.end(); }

bool DocumentStudioPanel::isCombined() const { return _typeId == QString::fromUtf8(kCombinedDocumentTypeId); }

// The title is optional for drafting but needed here: it gives the saved file its name and goes
// into the rendering. One answer serves the save, open and copy buttons.
bool DocumentStudioPanel::canExport() const {
    return !busy() && !isBlank(_title->text()) && !isBlank(_draft->toPlainText());
}

void DocumentStudioPanel::fail(const OperationRunner::Failure& failure) {
    _status = failure.message;
    refresh();
}

// --- Choices and files ---

void DocumentStudioPanel::chooseType(const QString& id) {
    if (busy()) return;
    const StudioDocumentType& type = studioDocumentType(id);
    // The lookup has no empty answer, so a type with another id means the one asked for is
    // unknown, and the choice is dropped.
    if (type.id != id || id == _typeId) return;
    _typeId = id;
    refresh();
}

void DocumentStudioPanel::chooseFormat(const QString& format) {
    // Only the two formats known here get in, so the code that tests for kPdf may treat anything
    // else as Word.
    if (busy() || (format != kDocx && format != kPdf) || format == _format) return;
    _format = format;
    refresh();
}

void DocumentStudioPanel::addFiles() {
    if (busy()) return;
    // Refused before the dialog opens, so the user does not pick files that cannot be added.
    // pickTask() checks again, since the list can change while the dialog is open.
    if (_sources.size() >= static_cast<std::size_t>(kMaxStudioSources)) {
        _status = QString::fromUtf8(kStudioTooManyFilesMessage);
        refresh();
        return;
    }
    // Started apart from _runner: the pick has no operation, so it carries the life token by value
    // to learn whether the panel is still there.
    runDetached(pickTask(_life.token()));
}

QCoro::Task<> DocumentStudioPanel::pickTask(Liveness::Token life) {
    const std::shared_ptr<FileDialogService> dialogs = _ref.get(fileDialogProvider);
    std::vector<FileTypeGroup> groups;
    groups.push_back({.label = QStringLiteral("Office files"),
                      .extensions = {QStringLiteral("docx"), QStringLiteral("pdf"), QStringLiteral("txt"),
                                     QStringLiteral("xlsx"), QStringLiteral("csv")}});
    const std::optional<QStringList> chosen = co_await dialogs->openFiles(std::move(groups));
    // The token is tested first, because no member may be used once the panel has gone. No value
    // or an empty list means there is nothing to add, and the status stays as it was.
    if (!life || !chosen || chosen->isEmpty()) co_return;
    // The room is taken now: another pick may have added files while this dialog was open.
    const int room = kMaxStudioSources - static_cast<int>(_sources.size());
    if (room <= 0) {
        _status = QString::fromUtf8(kStudioTooManyFilesMessage);
        refresh();
        co_return;
    }
    PickResult result;
    // Reading stops after room files, whether or not they were taken, so the total cannot pass the
    // limit.
    for (qsizetype i = 0; i < chosen->size() && i < room; ++i) readPicked(chosen->at(i), result);
    for (PickedSource& source : result.sources) _sources.push_back(std::move(source));
    QStringList messages;
    if (result.tooLarge > 0) messages.append(QStringLiteral("Skipped %1 file(s) over 8 MB.").arg(result.tooLarge));
    if (result.unreadable > 0) {
        messages.append(QStringLiteral("Skipped %1 file(s) that could not be read.").arg(result.unreadable));
    }
    // The skip messages come first and can both appear. The cut-off message is used only when
    // nothing was skipped, so its number is exact: 5 chosen with room for 2 gives "Only the first
    // 2 file(s) were added."
    if (!messages.isEmpty()) {
        _status = messages.join(u' ');
    } else if (chosen->size() > room) {
        _status = QStringLiteral("Only the first %1 file(s) were added.").arg(room);
    }
    refresh();
}

void DocumentStudioPanel::moveSourceUp(int position) {
    // Positions count from 0, so the first file has nothing above it. The order matters because
    // the files are sent for combining in this order.
    if (busy() || position <= 0 || position >= static_cast<int>(_sources.size())) return;
    std::swap(_sources[static_cast<std::size_t>(position)], _sources[static_cast<std::size_t>(position - 1)]);
    refresh();
}

void DocumentStudioPanel::moveSourceDown(int position) {
    if (busy() || position < 0 || position + 1 >= static_cast<int>(_sources.size())) return;
    std::swap(_sources[static_cast<std::size_t>(position)], _sources[static_cast<std::size_t>(position + 1)]);
    refresh();
}

void DocumentStudioPanel::removeSource(int position) {
    if (busy() || position < 0 || position >= static_cast<int>(_sources.size())) return;
    _sources.erase(_sources.begin() + position);
    refresh();
}

// --- Draft ---

void DocumentStudioPanel::draft() {
    if (busy()) return;
    // What is required depends on the type: combining needs at least one file and treats the brief
    // as optional, while the other types need a brief and ignore the file list.
    if (isCombined() && _sources.empty()) {
        _status = QString::fromUtf8(kStudioAddFileFirstMessage);
        refresh();
        return;
    }
    if (!isCombined() && isBlank(_brief->toPlainText())) {
        _status = QString::fromUtf8(kStudioWriteBriefMessage);
        refresh();
        return;
    }
    // Clears an old message so it is not read as the outcome of this run; in a draft run only a
    // failure writes a new one.
    _status.clear();
    _runner.start([this](OperationRunner::Operation op) { return draftTask(op); },
                  [this](const OperationRunner::Failure& failure) { fail(failure); });
}

QCoro::Task<DocumentDraft> DocumentStudioPanel::requestDraft() {
    // Everything sent is taken before the first await; the fields stay editable meanwhile.
    const std::string brief = trimWhiteSpace(_brief->toPlainText()).toStdString();
    const QString title = trimWhiteSpace(_title->text());
    const std::shared_ptr<BrindlexApi> api = _ref.get(apiClientProvider);
    // Only the combined type sends files; sources kept from an earlier choice of that type stay
    // out of this request.
    if (!isCombined()) co_return co_await api->draftDocument(_typeId.toStdString(), brief, title.toStdString());
    std::vector<std::string> names;
    std::vector<UploadSource> files;
    // Both lists are filled in one pass, so an index means the same file in each, in the order of
    // the rows.
    for (const PickedSource& source : _sources) {
        names.push_back(source.name.toStdString());
        files.push_back(UploadSource::fromBytes(source.bytes));
    }
    // Drafting accepts an empty title, while combining sends a fixed one in its place.
    const std::string sentTitle = title.isEmpty() ? std::string("Combined document") : title.toStdString();
    co_return co_await api->combineDocuments(std::move(names), std::move(files), brief, sentTitle);
}

QCoro::Task<> DocumentStudioPanel::draftTask(OperationRunner::Operation op) {
    const DocumentDraft result = co_await requestDraft();
    if (!op) co_return;
    // The reply's title and text replace what the fields hold, including edits made during the
    // run, and a change to either runs refresh() through textChanged. The note and questions are
    // stored afterwards and show with the next refresh().
    _title->setText(QString::fromStdString(result.title()));
    _draft->setPlainText(QString::fromStdString(result.previewText()));
    _note = QString::fromStdString(result.note());
    _questions.clear();
    for (const std::string& question : result.questions()) _questions.append(QString::fromStdString(question));
}

// --- Export ---

void DocumentStudioPanel::saveAs() { startExport(Export::save); }

void DocumentStudioPanel::open() { startExport(Export::open); }

void DocumentStudioPanel::startExport(Export kind) {
    if (busy()) return;
    if (isBlank(_title->text()) || isBlank(_draft->toPlainText())) {
        _status = QString::fromUtf8(kStudioDraftBeforeSavingMessage);
        refresh();
        return;
    }
    // A rendering leaves the status line as it is until it has something to say.
    _runner.start([this, kind](OperationRunner::Operation op) { return exportTask(op, kind); },
                  [this](const OperationRunner::Failure& failure) { fail(failure); });
}

// Makes two requests in a row: render the text, then download the file by its id. An empty result
// means either that the operation ended or that no id came back; only the second sets the status.
QCoro::Task<std::optional<QByteArray>> DocumentStudioPanel::renderTask(OperationRunner::Operation op) {
    const std::shared_ptr<BrindlexApi> api = _ref.get(apiClientProvider);
    const DocumentFileInfo info =
        co_await api->renderDocument(_typeId.toStdString(), _format.toStdString(),
                                     trimWhiteSpace(_draft->toPlainText()).toStdString(),
                                     trimWhiteSpace(_title->text()).toStdString());
    if (!op) co_return std::nullopt;
    // Without an id the download would ask for the folder of all documents.
    if (info.id().empty()) {
        _status = QString::fromUtf8(kUnreadableReplyMessage);
        co_return std::nullopt;
    }
    QByteArray bytes = co_await api->downloadDocument(info.id());
    if (!op) co_return std::nullopt;
    co_return bytes;
}

QCoro::Task<> DocumentStudioPanel::exportTask(OperationRunner::Operation op, Export kind) {
    // Taken before the wait, because the title field stays editable during the run and the file
    // name should match what was sent. A stem of "Offer" with kPdf gives "Offer.pdf".
    const QString extension = _format == kPdf ? kPdf : kDocx;
    const QString name = studioSaveStem(_title->text()) + u'.' + extension;
    const std::optional<QByteArray> bytes = co_await renderTask(op);
    // If the bytes are missing while the operation still holds, renderTask() has already set the
    // status, so nothing is added here.
    if (!op || !bytes) co_return;

    if (kind == Export::save) {
        const std::shared_ptr<FileDialogService> dialogs = _ref.get(fileDialogProvider);
        FileTypeGroup group;
        group.label = extension.toUpper();
        group.extensions.append(extension);
        // Asked only after the rendering has succeeded, so a failed one does not cost the user a
        // dialog. Without a chosen path the status is left alone.
        const std::optional<QString> path = co_await dialogs->saveLocation(name, std::move(group));
        if (!op || !path) co_return;
        _status = saveChosenFile(*path, *bytes);
        co_return;
    }

    // Opening asks for no location: the bytes go to openInNewFolder(), and the status shows either
    // the path or its failure text.
    const StudioOpenOutcome opened = openInNewFolder(_ref, QString::fromUtf8(kStudioDocumentFolderPrefix), name, *bytes);
    _status = opened.opened ? QStringLiteral("Opened ") + opened.path : opened.failure;
}

void DocumentStudioPanel::copy() {
    // Copies the edited draft directly, without _runner. Surrounding white space is trimmed, so a
    // draft of spaces only counts as empty.
    const QString text = trimWhiteSpace(_draft->toPlainText());
    if (text.isEmpty()) {
        _status = QString::fromUtf8(kStudioDraftBeforeCopyingMessage);
    } else {
        QGuiApplication::clipboard()->setText(text);
        _status = QString::fromUtf8(kStudioCopiedMessage);
    }
    refresh();
}

// --- The view ---

void DocumentStudioPanel::refreshRows(bool idle) {
    while (_rows.size() > _sources.size()) {
        delete _rows.back();
        _rows.pop_back();
    }
    while (_rows.size() < _sources.size()) _rows.push_back(new StudioFileRow(_newGroup));
    // Rows belong to positions, not files: after moveSourceUp(1) the first two rows stay in place
    // and trade names. The ends lose one arrow: with 3 files, row 0 cannot move up and row 2
    // cannot move down.
    const int count = static_cast<int>(_sources.size());
    for (int i = 0; i < count; ++i) {
        StudioFileRow* row = _rows[static_cast<std::size_t>(i)];
        row->setObjectName(QStringLiteral("document-file-%1").arg(i));
        row->apply({.position = i,
                    .name = _sources[static_cast<std::size_t>(i)].name,
                    .canMoveUp = idle && i > 0,
                    .canMoveDown = idle && i + 1 < count,
                    .canRemove = idle,
                    .onMoveUp = [this](int at) { moveSourceUp(at); },
                    .onMoveDown = [this](int at) { moveSourceDown(at); },
                    .onRemove = [this](int at) { removeSource(at); }});
    }
}

// Derives everything anew from the members and fields, so a handler need not say what changed. The
// children of each group are listed in display order; a widget that is not listed is parked by the
// group and keeps its text for later.
void DocumentStudioPanel::refresh() {
    const bool idle = !busy();
    const bool combined = isCombined();
    const StudioDocumentType& type = studioDocumentType(_typeId);
    const QString busyLabel = combined ? QStringLiteral("Combining files") : QStringLiteral("Drafting preview");

    const auto& types = studioDocumentTypes();
    // The position in the type list equals the drop-down's index, as the constructor filled the
    // field from the same list.
    const auto typeAt = std::ranges::find(types, _typeId, &StudioDocumentType::id);
    _typeField->setCurrentIndex(static_cast<int>(typeAt - types.begin()));
    _typeField->setEnabled(idle);

    std::vector<QWidget*> children = {_typeLabel, _typeField};
    if (combined) {
        _addFiles->setText(_sources.empty() ? QStringLiteral("Add Word, PDF, text, or Excel files")
                                            : QStringLiteral("Add more files"));
        _addFiles->setIcon(Icons::icon(Icon::upload, Theme::current().colors().primary, kButtonIconSize));
        _addFiles->setEnabled(idle);
        _filesHint->apply({.text = _sources.empty()
                                       ? QStringLiteral("Files are combined in the order you add them. You can mix types.")
                                       : QStringLiteral("%1 of 8 files · use the arrows to change order.").arg(_sources.size())});
        children.push_back(_addFiles);
        children.push_back(_filesHint);
        refreshRows(idle);
        children.insert(children.end(), _rows.begin(), _rows.end());
        children.push_back(_titleLabel);
        children.push_back(_title);
        children.push_back(_titleHint);
    } else {
        // The rows wait, parked, for the next time "Combined document" is chosen.
        refreshRows(idle);
    }
    // The label is applied first, since the field's accessible name is read back from it on the
    // next line.
    _briefLabel->apply({.text = combined ? QStringLiteral("Purpose (optional)") : QStringLiteral("What to include")});
    _brief->setAccessibleName(_briefLabel->text());
    _brief->setLineRange(combined ? kCombinedBriefMinLines : kBriefMinLines, kBriefMaxLines);
    _briefHint->apply({.text = studioBriefHint(type.id)});
    children.push_back(_briefLabel);
    children.push_back(_brief);
    children.push_back(_briefHint);

    const bool exportable = canExport();
    WorkspaceFrame::apply({.busy = !idle,
                           .busyLabel = busyLabel,
                           .status = _status,
                           .buttons = {{.view = _save, .enabled = exportable},
                                       {.view = _open, .enabled = exportable},
                                       {.view = _copy, .enabled = exportable}}});
    children.push_back(busyBanner());
    if (!_note.isEmpty()) {
        _noteHint->apply({.text = _note});
        children.push_back(_noteHint);
    }
    if (!_questions.isEmpty()) {
        _questionsHint->apply({.text = QStringLiteral("Still needed: ") + _questions.join(u' ')});
        children.push_back(_questionsHint);
    }
    // A blank draft takes the label, field and hint out as well, so an empty draft area is not
    // shown before the first result.
    if (!isBlank(_draft->toPlainText())) {
        const QString title = trimWhiteSpace(_title->text());
        // The title field is shown only for the combined type, so the others show the title as a
        // line above the draft; doing that for the combined type too would show it twice.
        if (!combined && !title.isEmpty()) {
            TextStyle bold = Theme::current().text().titleSmall;
            bold.weight = QFont::Bold;
            _draftTitle->setTextStyle(bold);
            _draftTitle->setText(title);
            children.push_back(_draftTitle);
        }
        children.push_back(_draftLabel);
        children.push_back(_draft);
        children.push_back(_draftHint);
    }
    _newGroup->apply({.title = QStringLiteral("New document"), .children = std::move(children)});

    // Indexes 1 and 0 follow the order in formatChoices(). If setting one raises the change
    // signal, chooseFormat() drops it as unchanged.
    _formatField->setCurrentIndex(_format == kPdf ? 1 : 0);
    _formatField->setEnabled(idle);
    std::vector<QWidget*> exportChildren = {_formatLabel, _formatField};
    if (!_status.isEmpty()) exportChildren.push_back(statusLine());
    _exportGroup->apply({.title = QStringLiteral("Export"), .children = std::move(exportChildren)});

    // While busy the action is empty and the button carries the busy label, so a second run cannot
    // be started from here; draft() checks busy() too.
    _draftButton->apply({.label = combined ? QStringLiteral("Combine files") : QStringLiteral("Draft preview"),
                         .busyLabel = busyLabel,
                         .onPressed = idle ? std::function<void()>([this] { draft(); }) : std::function<void()>(),
                         .busy = !idle,
                         .key = QStringLiteral("document-draft-preview")});
}

}  // namespace quillon
