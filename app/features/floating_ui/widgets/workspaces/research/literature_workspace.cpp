/*
 * Fills the shared research frame with the texts, tool options, input widgets and backend calls
 * for working over several papers. Each stored upload appends an id and a name to one list, which
 * feeds the chips, the indexing request and the inputs of a run. Indexing runs as an operation of
 * the frame and ends by storing the corpus id that later runs can carry. The widgets must exist
 * before the constructor calls build, because the overrides dereference them without a null check.
 */
#include "app/features/floating_ui/widgets/workspaces/research/literature_workspace.h"

#include "app/core/api/api_exception.h"
#include "app/core/api/literature_api.h"
#include "app/core/kit/async.h"
#include "app/core/kit/provider_container.h"
#include "app/core/kit/text.h"
#include "app/features/floating_ui/widgets/base/chip.h"
#include "app/features/floating_ui/widgets/base/flow_layout.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/literature/literature_corpus.h"
#include "app/features/literature/literature_run_inputs.h"
#include "app/features/literature/literature_tools.h"
#include "app/providers.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace quillon {

namespace {

constexpr int kUploadIconSize = 18;
constexpr int kChipGap = 6;

// Keeps the table's order. The icon is the same throughout, so only the texts tell the options
// apart.
std::vector<MiniAppOption> literatureOptions() {
    std::vector<MiniAppOption> options;
    for (const LiteratureTool& tool : literatureTools()) {
        options.push_back({.id = tool.id, .label = tool.label, .description = tool.description,
                           .icon = Icon::articleOutlined});
    }
    return options;
}

// Designated initialisers must follow the order in which Member declares its fields, so a new
// entry has to go in at its declared place. A field left out takes its default.
ResearchWorkspaceFrame::Member literatureMember() {
    return {
        .title = QStringLiteral("Literature"),
        .subtitle = QStringLiteral("Multi-paper analysis with source-linked evidence."),
        .icon = Icon::libraryBooksOutlined,
        .category = AssistantCategory::documents,
        .keyPrefix = QStringLiteral("literature"),
        .pickerTitle = QStringLiteral("Analysis tool"),
        .options = literatureOptions(),
        .defaultToolId = kDefaultLiteratureToolId,
        .runLabelIsToolLabel = true,
        .busyBanner = QStringLiteral("Analysing sources"),
        .outputLabel = QStringLiteral("Findings"),
        .outputMaxHeight = 280,
        .outputBoxed = true,
        .fixedHint = QStringLiteral("Bibliographic metadata never verifies scientific validity. Gaps are provisional "
                                    "relative to this collection only."),
        .doneStatus = QString::fromUtf8(kLiteratureDoneStatus),
        .copiedStatus = QStringLiteral("Copied to clipboard."),
        .llmUnavailable = QString::fromUtf8(kLiteratureLlmUnavailable),
        .showHeader = false,
    };
}

// Takes the arguments by value, so the clear touches this copy only and the other fields reach the
// frame as given.
ResearchWorkspaceFrame::Arguments withoutInitialText(ResearchWorkspaceFrame::Arguments arguments) {
    arguments.initialText.clear();
    return arguments;
}

}  // namespace

LiteratureWorkspace::LiteratureWorkspace(ProviderContainer& ref, Arguments arguments, bool /*unused*/, QWidget* parent)
    : ResearchWorkspaceFrame(ref, literatureMember(), withoutInitialText(std::move(arguments)), parent) {
    // The label, the chips and their empty hint move as one block; only one of the last two shows.
    auto* papers = new QWidget(this);
    auto* papersLayout = new QVBoxLayout(papers);
    papersLayout->setContentsMargins(0, 0, 0, 0);
    papersLayout->setSpacing(kLabelGap);
    _papersLabel = new OverlaySectionLabel({.text = QStringLiteral("Uploaded papers")}, papers);
    papersLayout->addWidget(_papersLabel);
    _chipWrap = new QWidget(papers);
    _chipWrap->setObjectName(QStringLiteral("literature-papers"));
    _chipLayout = new FlowLayout(_chipWrap, kChipGap, kChipGap);
    _chipLayout->setContentsMargins(0, 0, 0, 0);
    papersLayout->addWidget(_chipWrap);
    _noPapers = new OverlayHint({.text = QString::fromUtf8(kLiteratureNoPapersHint)}, papers);
    papersLayout->addWidget(_noPapers);
    _papersBlock = papers;

    _buttonRow = new QWidget(this);
    auto* row = new FlowLayout(_buttonRow, 8, 6);
    row->setContentsMargins(0, 0, 0, 0);
    _upload = makeStyledButton(QStringLiteral("Upload PDF/DOCX"), QStringLiteral("literature-upload"),
                               ButtonStyle::outlined, _buttonRow);
    _upload->setIconSize(QSize(kUploadIconSize, kUploadIconSize));
    connect(_upload, &QPushButton::clicked, this, [this] { addFiles(); });
    row->addWidget(_upload);
    _index = makeStyledButton(QStringLiteral("Index session"), QStringLiteral("literature-index"),
                              ButtonStyle::outlined, _buttonRow);
    connect(_index, &QPushButton::clicked, this, [this] { buildCorpus(); });
    row->addWidget(_index);

    _paste = new GrowingTextField(kPasteMinLines, kPasteMaxLines, this);
    _paste->setObjectName(QStringLiteral("literature-paste"));
    addField(_paste);
    // The block and the field are kept separately: inputViews hands out the labelled block, while
    // inputs and buildCorpus read the text from the field itself.
    _pasteBlock = labelledField(QStringLiteral("Paste text / citations (optional)"), _paste);

    _notes = new GrowingTextField(kNotesMinLines, kNotesMaxLines, this);
    _notes->setObjectName(QStringLiteral("literature-notes"));
    addField(_notes);
    _notesBlock = labelledField(QStringLiteral("Analysis notes (optional)"), _notes);

    // Has to be last, once each widget the overrides use exists. Virtual calls made while the base
    // constructor runs do not reach this class, so work that needs the overrides can only start
    // from here.
    build();
}

QString LiteratureWorkspace::toolLabel(const QString& id) const { return literatureToolById(id).label; }

std::vector<QWidget*> LiteratureWorkspace::inputViews() { return {_papersBlock, _buttonRow, _pasteBlock, _notesBlock}; }

// Reads widgets and members afresh at each call, so no copy has to follow the user's edits. With
// papers A and B indexed and C added later, the state holds that corpus id and the file ids A, B,
// C in this order; literatureRunInputs then goes by the tool.
ToolInputs LiteratureWorkspace::inputs() const {
    LiteratureRunState state{.notes = _notes->toPlainText(), .pasted = _paste->toPlainText(), .corpusId = _corpusId,
                             .uploadIds = {}};
    for (const Upload& upload : _uploads) state.uploadIds.push_back(upload.fileId);
    return literatureRunInputs(literatureToolById(toolId()), state);
}

// Brings buttons, chips and hint in line with the current state. Calling it again with nothing
// changed adds no chip and relabels none.
void LiteratureWorkspace::applyInputs() {
    const bool idle = !busy();
    _upload->setEnabled(idle);
    _index->setEnabled(idle);
    // Made again at each call, since the icon is drawn in the primary colour of the theme current
    // at that moment.
    _upload->setIcon(Icons::icon(Icon::upload, Theme::current().colors().primary, kUploadIconSize));

    // Adds only the missing chips: with 2 chips and 5 uploads it runs three times. It removes
    // none, which relies on the upload list never shrinking; code that drops an upload would also
    // have to drop its chip.
    while (_chips.size() < _uploads.size()) {
        // A display chip (no action): a name from the user's disk carries no mnemonic this way.
        auto* chip = new Chip(Chip::Kind::action, _chipWrap);
        chip->setObjectName(QStringLiteral("literature-paper"));
        chip->setMaximumWidth(kChipMaxWidth);
        _chipLayout->addWidget(chip);
        // A layout shows a child added to a visible parent only a turn later.
        chip->show();
        _chips.push_back(chip);
    }
    for (std::size_t i = 0; i < _uploads.size(); ++i) {
        const QString& name = _uploads[i].name;
        // Chip i stands for upload i. Comparing first spares the unchanged chips a new apply.
        if (_chips[i]->fields().label != name) {
            // The chip's width is capped, so the tooltip carries the full name as well.
            _chips[i]->apply({.label = name, .icon = Icon::descriptionOutlined, .tooltip = name});
        }
    }
    _chipWrap->setVisible(!_uploads.empty());
    _noPapers->setVisible(_uploads.empty());
}

QString LiteratureWorkspace::fileStem() const { return toolId(); }

// Gives the frame the accepted file types, a step for one stored paper and a closing step. The
// closing status counts the whole list, not the batch: 2 papers held and 3 more stored reads "5
// paper(s) ready."
void LiteratureWorkspace::addFiles() {
    FileTypeGroup group;
    group.label = QStringLiteral("Papers");
    group.extensions = {QStringLiteral("pdf"), QStringLiteral("docx"), QStringLiteral("txt")};
    uploadFiles(
        std::move(group),
        [this](const StoredUpload& stored, const QString& name) {
            // Counting a paper that no tool can reach would report a success that is not one.
            if (stored.id().empty()) {
                // Thrown before the push_back, so a paper without an id gets neither a chip nor a
                // place in the count.
                throw ApiException("The backend kept no copy of " + name.toStdString() + ".");
            }
            // Duplicates are not filtered: a file stored twice is two entries and two chips.
            _uploads.push_back({.fileId = QString::fromStdString(stored.id()), .name = name});
        },
        // Also after a failure part-way: the papers before it are ready.
        [this] { setStatus(QString::number(_uploads.size()) + QStringLiteral(" paper(s) ready.")); });
}

// Either one upload or some non-blank pasted text is enough to index. The outcome is handled in
// indexTask; this method only checks, sets the status and starts.
void LiteratureWorkspace::buildCorpus() {
    // The button is disabled while busy, but the method is public and can be called without it.
    if (busy()) return;
    if (_uploads.empty() && isBlank(_paste->toPlainText())) {
        setError(QString::fromUtf8(kLiteratureNoInputMessage));
        refresh();
        return;
    }
    // Ids and text are copied before the start, so typing in the paste field during the request
    // does not change what is sent.
    std::vector<QString> ids;
    for (const Upload& upload : _uploads) ids.push_back(upload.fileId);
    const QString pasted = _paste->toPlainText();
    setError(std::nullopt);
    setStatus(QString::fromUtf8(kLiteratureIndexingStatus));
    startOperation([this, ids, pasted](OperationRunner::Operation op) { return indexTask(op, ids, pasted); });
}

// The parameters are taken by value because a coroutine keeps such copies in its own frame;
// references into the starting lambda could dangle after the first suspension. After the co_await
// the view may be gone, so op.live() has to be asked before a member is touched.
QCoro::Task<> LiteratureWorkspace::indexTask(OperationRunner::Operation op, std::vector<QString> uploadIds,
                                             QString pasted) {
    // Holds the client for the call, so a container torn down meanwhile cannot free it.
    const LiteratureApi literature(ref().get(apiClientProvider));
    const std::optional<LiteratureCorpusReply> reply = co_await literature.indexCorpus(std::move(uploadIds), std::move(pasted));
    if (!op.live()) {
        // Cancelled, or the view is gone: nobody will run on the corpus this answer made. Only
        // locals from here on.
        if (reply && reply->corpusId) runDetached(literature.cancelCorpus(*reply->corpusId));
        co_return;
    }
    if (!reply) {
        // An empty or foreign reply indexed nothing we can name; the previous corpus stays.
        setError(QString::fromLatin1(kUnreadableReplyMessage));
        // Takes back the indexing status that buildCorpus set before the start.
        setStatus({});
        co_return;
    }
    // Assigned as it comes: a readable reply without a corpus id clears the previous one, and
    // later runs then carry none.
    _corpusId = reply->corpusId;
    setStatus(literatureIndexedStatus(*reply));
}

void LiteratureWorkspace::cancelling(const std::optional<ToolInputs>& runInputs) {
    // Uploads and indexing have no backend job to stop; a run's job is the corpus it carried.
    if (!runInputs) return;
    // Looks in the inputs the run was started with, not in _corpusId: that member can be set
    // although the chosen tool was sent no corpus, and then there is nothing to cancel.
    const auto corpus = runInputs->find("corpus_id");
    if (corpus == runInputs->end()) return;
    cancelCorpus(QString::fromStdString(corpus->second));
}

// The call is not awaited, so cancelling returns at once and its outcome is not reported here.
void LiteratureWorkspace::cancelCorpus(const QString& id) {
    runDetached(LiteratureApi(ref().get(apiClientProvider)).cancelCorpus(id));
}

}  // namespace quillon
