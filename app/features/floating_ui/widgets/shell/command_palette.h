// CommandPalette: the "Ask Quillon" panel. The user types a slash command or a short sentence;
// the palette routes it (routeCommand) against the captured selection and lists the pinned and
// recent tools, the user's own tools that match, and the tools the routing offers, with the
// routing's message as a hint. A row hands its id to the open-tool action; a row's pin button
// pins or unpins the tool. It works on the captured selection only: a request for the whole
// document or the screen needs the user's consent ("Allow pasted context"), which lasts while
// the palette stays open.
//
// The consent, the header note and the input are this view's own and go with it: the root
// builds it anew whenever the palette opens. It routes again on every change of the input, the
// consent, the selection or the tool lists; the selection is classified once per context.
// The list's rows are reused from one routing to the next.
//
// Built by the root (see floating_assistant_panel_choice.h), which applies every newer shell
// state and preference. Owned by its parent widget; UI thread only.
#pragma once

#include "app/core/kit/observable.h"
#include "app/features/context_menu/context_decision.h"
#include "app/features/context_menu/route_decision.h"
#include "app/core/api/records/personal_app_summary.h"
#include "app/features/text_capture/selection_context.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quillon {

class CommandPaletteRow;
class OverlayChildList;
class OverlayHeader;
class OverlayHint;
class OverlaySectionLabel;

inline constexpr char kPaletteTitle[] = "Ask Quillon";
inline constexpr char kPaletteNote[] = "Uses the captured selection only. The screen is not read.";
inline constexpr char kPaletteConsentNote[] = "Pasted context is allowed. The screen is still not captured.";
inline constexpr char kPaletteFieldHint[] = "/polish, /clarity, /minutes, /summarise";
inline constexpr char kPaletteConsentLabel[] = "Allow pasted context";
inline constexpr char kPaletteMyToolSubtitle[] = "My tool";

// The subtitle of a context tool's row: the slash command that opens it, or its id for a tool
// that has none.
QString paletteToolSubtitle(const QString& toolId);

// The user's own tools a typed input keeps: none for a slash command; otherwise the enabled
// apps with an id whose lower-cased name contains the trimmed, lower-cased input, in order.
std::vector<PersonalAppSummary> palettePersonalApps(const std::vector<PersonalAppSummary>& apps,
                                                    const QString& input);

class CommandPalette : public QWidget {
    Q_OBJECT

public:
    static constexpr int kBodyPaddingX = 12;
    static constexpr int kRowGap = 6;
    static constexpr int kSectionGap = 10;

    struct Fields {
        std::optional<SelectionContext> selection = std::nullopt;
        std::function<void()> onBack = {};
        // A context tool's id or a personal app's id.
        std::function<void(const QString&)> onOpenTool = {};
        std::function<void()> onFieldTap = {};
        std::vector<PersonalAppSummary> personalApps = {};
        QStringList pinnedTools = {};
        QStringList recentTools = {};
        // Pins (true) or unpins (false) a tool.
        std::function<void(const QString&, bool)> onPin = {};
    };

    // One entry of the list as routed: a caption, a row, or the hint.
    struct Entry {
        enum class Kind { caption, tool, personalApp, hint };
        Kind kind = Kind::caption;
        QString text = {};
        // Tools and apps: the id the row opens; tools: whether it is drawn pinned.
        QString id = {};
        bool pinned = false;
        bool operator==(const Entry&) const = default;
    };

    explicit CommandPalette(Fields fields, QWidget* parent = nullptr);
    ~CommandPalette() override;

    // Newer fields from the root; routes again when the selection or the lists changed.
    void apply(Fields fields);
    const Fields& fields() const { return _fields; }

    const QString& input() const { return _input; }
    bool consent() const { return _consent; }
    const QString& note() const { return _note; }
    const RouteDecision& decision() const { return _decision; }
    const std::vector<Entry>& entries() const { return _entries; }

    // The user's actions, as the controls call them.
    void setInput(const QString& text);
    void allowContext();

    OverlayHeader* header() const { return _header; }
    QLineEdit* field() const { return _field; }
    QPushButton* consentButton() const { return _consentButton; }
    // The rows shown, in order.
    std::vector<CommandPaletteRow*> rows() const;
    // The caption texts shown, in order.
    QStringList captions() const;
    OverlayHint* hint() const { return _hint; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void route();
    void showEntries();
    void restyle();

    Fields _fields;
    bool _consent = false;
    QString _note;
    QString _input;
    // The recommendation for the selection routed last, and what it was made from.
    std::optional<ContextDecision> _recommended;
    std::optional<SelectionContext> _recommendedFor;
    RouteDecision _decision;
    std::vector<Entry> _entries;

    OverlayHeader* _header = nullptr;
    QLineEdit* _field = nullptr;
    QPushButton* _consentButton = nullptr;
    QWidget* _list = nullptr;
    std::unique_ptr<OverlayChildList> _shown;
    std::vector<OverlaySectionLabel*> _captionPool;
    std::vector<CommandPaletteRow*> _rowPool;
    std::vector<QWidget*> _shownWidgets;
    OverlayHint* _hint = nullptr;
    ListenerHandle _themeListener;
};

}  // namespace quillon
