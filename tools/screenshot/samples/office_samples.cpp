// Samples of the office assistant panel: the e-mail layout with a draft in the box and the tone
// style shown, and the meetings layout with the saved-recording block, a result and its Export
// menu open. The backend is a loopback socket of the sample's own that answers each request by
// its request line (the meeting list, the run), so the panel goes through its real run.
#include "app/core/config/app_config.h"
#include "app/core/identity/install_key_store.h"
#include "app/core/kit/json.h"
#include "app/core/kit/provider_container.h"
#include "app/core/preferences/preference_store.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/base/panel_drop_down_field.h"
#include "app/features/floating_ui/widgets/base/panel_menu.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/workspaces/office/office_assistant_panel.h"
#include "app/features/floating_ui/widgets/workspaces/office/office_meetings_workspace.h"
#include "app/providers.h"
#include "tools/screenshot/sample_views.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace quillon::screenshot {

namespace {

// Draws the office assistant panel in four states by driving the real panel against a small HTTP
// server in the same process. buildOffice starts the server, points the panel's services at its
// address, creates the panel and then either opens the saved-meetings field or clicks Run and
// waits for the result. Server and panel share one thread, so each wait has to keep the event loop
// turning; a blocking wait would stop the server from answering. The server must be listening
// before its address is read, and the services must live as long as the panel.
const QString kEmail = QStringLiteral(
    "Dear Dr Shah, could you send the revised budget by Friday? We also need the ethics approval number before the "
    "panel meets on 12 March.");
const QString kNotes = QStringLiteral(
    "Anna: pilot data look clean. Ben: recruitment is two weeks behind. Agreed: extend recruitment to 30 April. "
    "Ben to email the ethics office by Monday.");

const char kDraft[] =
    "Dear Dr Shah,\n\nThank you for your message. I will send the revised budget by Friday, and the ethics approval "
    "number follows before the panel meets on 12 March.\n\nYours sincerely,\n[Your name]";
// Heading, list, bold text and a table in one reply, so the result box has to render each of these
// Markdown forms.
const char kMinutes[] =
    "## Minutes\n\n- Pilot data look clean (Anna).\n- Recruitment is two weeks behind (Ben).\n\n"
    "**Decision:** extend recruitment to 30 April.\n\n| Action | Owner | Due |\n|---|---|---|\n"
    "| Email the ethics office | Ben | Monday |\n";

// Answers each request with the first reply whose request-line prefix it starts with.
class OfficeSampleBackend : public QTcpServer {
public:
    // The order of the replies matters: the first matching prefix wins, so a longer prefix must
    // stand before a shorter one that it begins with.
    OfficeSampleBackend(std::vector<std::pair<QByteArray, Json>> replies, QObject* parent)
        : QTcpServer(parent), _replies(std::move(replies)) {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the loop takes them until
            // none is left.
            while (QTcpSocket* socket = nextPendingConnection()) {
                socket->setParent(this);
                // The socket is the context object, so the handler goes away together with it.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            }
        });
        // Port 0 lets the system pick a free port, so runs side by side do not collide; the number
        // is known only after this call.
        listen(QHostAddress::LocalHost, 0);
    }

    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(serverPort()); }

private:
    // Runs on each arrival of data and may see only part of a request, so it collects bytes and
    // returns without answering until the head and the whole body are there.
    void answer(QTcpSocket* socket) {
        QByteArray& in = _buffer[socket];
        in += socket->readAll();
        // The blank line that ends the head; the offset points at its first byte, hence the 4
        // added further down.
        const qsizetype head = in.indexOf("\r\n\r\n");
        if (head < 0) return;
        // Without its first letter the name matches whether that letter is a capital or not. The
        // search covers the body too, so a hit beyond the head is discarded below.
        const qsizetype length = in.indexOf("ontent-Length:");
        // The 14 is the length of the searched text. For "Content-Length: 57" the slice is " 57",
        // which trims to 57; with no such header the body counts as empty.
        const qsizetype bodyLength =
            length < 0 || length > head ? 0
                                        : in.mid(length + 14, in.indexOf("\r\n", length) - length - 14).trimmed().toLongLong();
        // With the head ending at offset 120 and a body of 57 bytes, the request is complete at
        // 120 + 4 + 57 = 181 bytes.
        if (in.size() < head + 4 + bodyLength) return;
        // A request that matches no prefix still gets status 200, with an empty object as its
        // body.
        QByteArray body = "{}";
        for (const auto& [prefix, reply] : _replies) {
            if (in.startsWith(prefix)) {
                body = QByteArray::fromStdString(reply.dump());
                break;
            }
        }
        in = in.mid(head + 4 + bodyLength);
        // The connection stays open after the reply, so the client relies on Content-Length to
        // know where the body ends.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }

    std::vector<std::pair<QByteArray, Json>> _replies;
    std::map<QTcpSocket*, QByteArray> _buffer;
};

class OfficeSampleServices : public QObject {
public:
    // Replaces the configuration and the install key store before any panel reads the container,
    // so the preferences go to a temporary folder and not to the user's own.
    OfficeSampleServices(const std::string& baseUrl, QObject* parent) : QObject(parent) {
        container.overrideWithValue(appConfigProvider, std::make_shared<AppConfig>(baseUrl, "quillon-screenshot"));
        auto prefs = std::make_shared<PreferenceStore>(folder.filePath("preferences.json"));
        container.overrideWithValue(installKeyStoreProvider, std::make_shared<InstallKeyStore>(prefs));
    }

    // Declared before the container and so destroyed after it: the folder is removed only once the
    // container is gone.
    QTemporaryDir folder;
    ProviderContainer container;
};

// Turns the event loop until the condition holds or five seconds have passed. A timeout is not
// reported, so callers go on with whatever state was reached.
void settle(const std::function<bool()>& done) {
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

enum class OfficeState { emailDraft, meetingsResult, meetingsExportMenu, meetingsChoice };

void buildOffice(QWidget* panel, OfficeState state) {
    const bool email = state == OfficeState::emailDraft;
    // One meeting has a start time and the other only a scheduled time, so the list covers both
    // kinds of entry.
    Json meetings = Json::array(
        {Json{{"id", "m1"}, {"title", "Lab sync"}, {"start_time", "2026-03-05T14:07:00Z"}},
         Json{{"id", "m2"}, {"title", "Grant panel rehearsal"}, {"scheduled_for", "2026-03-11T09:30:00Z"}}});
    Json run = {{"preview_text", email ? kDraft : kMinutes}, {"missing", Json::array()}};
    auto* backend = new OfficeSampleBackend({{"GET /api/v1/meetings", meetings}, {"POST /api/v1/assistants/run", run}},
                                            panel);
    auto* services = new OfficeSampleServices(backend->baseUrl(), panel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    OfficeAssistantPanel* view = OfficeAssistantPanel::create(
        services->container,
        {.category = email ? AssistantCategory::email : AssistantCategory::meetings,
         .selectionText = email ? kEmail : kNotes,
         .initialToolId = email ? QStringLiteral("email_tone") : QStringLiteral("meeting_notes")});
    layout->addWidget(view);
    // Moves the services from the outer panel to the view. As a child of the view they are deleted
    // after the view's own destructor has run, so its clean-up can still use the container.
    services->setParent(view);
    // Null for the e-mail layout; the uses below are reached only in the meetings states.
    auto* meetingsView = qobject_cast<OfficeMeetingsWorkspace*>(view);
    if (!email) settle([meetingsView] { return !meetingsView->savedMeetings().empty(); });
    if (state == OfficeState::meetingsChoice) {
        settle([meetingsView] { return meetingsView->savedMeetingsField() != nullptr; });
        QTimer::singleShot(0, view, [meetingsView] {
            // Checked again because the wait above may have ended by timeout without the field.
            if (meetingsView->savedMeetingsField()) meetingsView->savedMeetingsField()->openMenu();
        });
        return;
    }
    // The click must mark the view busy at once, as the wait that follows ends as soon as the view
    // is not busy.
    view->runButton()->click();
    settle([view] { return !view->busy(); });
    if (state != OfficeState::meetingsExportMenu) return;
    // Once the panel has its size and layout, so the menu is placed by the button's final place.
    QTimer::singleShot(0, view, [meetingsView] { meetingsView->exportButton()->click(); });
}

const SampleRegistrar registrar(
    "office",
    {
        {"office-email-draft", "the e-mail panel on the tone tool with its style and a draft in the box",
         [](QWidget* panel) { buildOffice(panel, OfficeState::emailDraft); }, 380, 900},
        {"office-meetings-result", "the meetings panel with the saved-recording block and minutes as the result",
         [](QWidget* panel) { buildOffice(panel, OfficeState::meetingsResult); }, 380, 1000},
        {"office-meetings-export", "the meetings panel with its Export menu open",
         [](QWidget* panel) { buildOffice(panel, OfficeState::meetingsExportMenu); }, 380, 1000},
        {"office-meetings-saved", "the meetings panel with the saved-recording drop-down open",
         [](QWidget* panel) { buildOffice(panel, OfficeState::meetingsChoice); }, 380, 720},
    });

}  // namespace

}  // namespace quillon::screenshot
