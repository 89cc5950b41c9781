// ResearchProjectsRecordPages: the six tabs of an open project that show its record, one page
// each, in strip order: Overview (the framing form, Save overview and the confidentiality
// note), Docs (Upload and the attached files), Notes, History (the analyses), Saved (the
// outputs, each with Copy and Download) and Tasks (revision tasks and milestones). The pages
// are made as children of the widget given, which lays them out among the other tabs' pages
// and shows one at a time.
//
// Only a project record that differs from the one shown rebuilds the lines and cards; the
// History and Saved cards are made only for the entries their tab shows
// (ResearchProjectCardList), so a project of hundreds of analyses opens and shows its history
// at once. While busy, Save overview, Upload, Add note and Add task are disabled; the Copy and
// Download of saved outputs stay enabled, as reading starts nothing.
//
// A child of the pages' widget; the workspace view outlives it with its controller and
// fields. UI thread only.
#pragma once

#include "app/features/research_projects/research_projects_state.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace quillon {

class GrowingTextField;
class OverlayHint;
class ResearchProjectCardList;
class ResearchProjectsController;
class ResearchProjectsFields;

inline constexpr char kNoAnalysesHint[] = "No analyses yet. Use Run to execute a tool.";

class ResearchProjectsRecordPages : public QObject {
    Q_OBJECT

public:
    static constexpr int kHistoryOutputMaxHeight = 140;
    static constexpr int kSavedOutputMaxHeight = 180;
    // What a History or Saved card counts for until one is measured.
    static constexpr int kHistoryCardEstimatePx = 210;
    static constexpr int kSavedCardEstimatePx = 260;

    struct Arguments {
        // A saved output's Copy and Download, by its index in the record's outputs.
        std::function<void(int)> onCopyOutput;
        std::function<void(int)> onDownloadOutput;
    };

    ResearchProjectsRecordPages(ResearchProjectsController& controller, ResearchProjectsFields& fields,
                                Arguments arguments, QWidget* parent);

    // The pages, in strip order.
    const std::vector<QWidget*>& pages() const { return _pages; }

    void apply(const ResearchProjectsState& state);
    // Makes the History and Saved cards their lists now show.
    void fill();
    void restyle();

    QLineEdit* titleField() const { return _title; }
    QLineEdit* disciplineField() const { return _discipline; }
    GrowingTextField* problemField() const { return _problem; }
    GrowingTextField* noteField() const { return _note; }
    QLineEdit* taskField() const { return _task; }
    ResearchProjectCardList* historyList() const { return _historyList; }
    ResearchProjectCardList* outputList() const { return _outputList; }

private:
    QWidget* buildOverview(ResearchProjectsFields& fields, QWidget* parent);
    QWidget* buildDocuments(QWidget* parent);
    QWidget* buildNotes(ResearchProjectsFields& fields, QWidget* parent);
    QWidget* buildHistory(QWidget* parent);
    QWidget* buildSaved(QWidget* parent);
    QWidget* buildTasks(ResearchProjectsFields& fields, QWidget* parent);
    // The lines and cards, rebuilt when the record differs from the one shown.
    void applyRecord(const ResearchProjectsState& state);
    static QWidget* makeHistoryCard(const Json& analysis, QWidget* parent);
    QWidget* makeOutputCard(const Json& output, int index, QWidget* parent);

    ResearchProjectsController& _controller;
    Arguments _arguments;
    std::vector<QWidget*> _pages;
    std::shared_ptr<const Json> _shownProject;

    QLineEdit* _title = nullptr;
    QLineEdit* _discipline = nullptr;
    GrowingTextField* _problem = nullptr;
    GrowingTextField* _questions = nullptr;
    GrowingTextField* _objectives = nullptr;
    QPushButton* _saveOverview = nullptr;
    OverlayHint* _confidentiality = nullptr;
    QPushButton* _upload = nullptr;
    QVBoxLayout* _documentLines = nullptr;
    GrowingTextField* _note = nullptr;
    QPushButton* _addNote = nullptr;
    QVBoxLayout* _noteLines = nullptr;
    OverlayHint* _noAnalyses = nullptr;
    ResearchProjectCardList* _historyList = nullptr;
    ResearchProjectCardList* _outputList = nullptr;
    QLineEdit* _task = nullptr;
    QPushButton* _addTask = nullptr;
    QVBoxLayout* _taskLines = nullptr;
    QVBoxLayout* _milestoneLines = nullptr;
};

}  // namespace quillon
