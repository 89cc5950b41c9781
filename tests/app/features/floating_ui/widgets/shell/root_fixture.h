// The base of the journeys through the real root: the shell fixture (controller, fake window
// host and selection service, stand-in backend) started, and the root view shown at the window
// size of the first layout, with its regions published; the helpers the selection journeys share
// (a streamed answer scripted on the stand-in, whether a hint shows, journeys named in a table).
// UI thread only.
#pragma once

#include "app/features/floating_ui/widgets/shell/floating_assistant.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant_panel.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "tests/app/features/floating_ui/shell/shell_fixture.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::test {

inline constexpr char kStreamPattern[] = "/api/v1/apps/{appId}/execute/stream";
inline constexpr char kCancelPattern[] = "/api/v1/runs/{runId}/cancel";
// The run id every scripted answer carries.
inline constexpr char kScriptedRunId[] = "run-w";
inline constexpr char kPasteRequiredMessage[] =
    "Native replace is not available. Confirm a controlled paste into the original window.";

inline Json event(const char* json) { return parseJson(std::string_view(json)); }

// One journey of a table: a name that says the behaviour and the steps, run on the fixture.
template <typename Test>
struct Journey {
    const char* name;
    void (*run)(Test&);
};

// The test name of a journey: its own name.
template <typename Test>
std::string journeyName(const ::testing::TestParamInfo<Journey<Test>>& info) {
    return std::string(info.param.name);
}

class RootTest : public ShellTest {
public:
    void SetUp() override {
        ShellTest::SetUp();
        start();
        root = std::make_unique<FloatingAssistant>(*container);
        root->resize(shell().state().layout()->windowSize.toSize());
        root->show();
        ASSERT_TRUE(eventually([&] { return !host->regionUpdates().empty(); }));
    }
    void TearDown() override {
        root.reset();
        ShellTest::TearDown();
    }

    // The panel's content as a `View`, or null (also before the first panel made the frame).
    template <typename View>
    View* contentAs() const {
        return root->panel() ? qobject_cast<View*>(root->panel()->content()) : nullptr;
    }

    const SelectionSession& session() { return shell().state().session(); }
    // Whether a widget, or a hint with the block it sits in, shows in its window.
    static bool shown(const QWidget* widget) { return widget->isVisibleTo(widget->window()); }
    static bool shownHint(const OverlayHint* hint) { return hint->parentWidget()->isVisibleTo(hint->window()); }

    // The next tool run answers with one delta event per text, `pace` apart.
    void scriptAnswer(const std::vector<const char*>& deltas,
                      std::chrono::milliseconds pace = std::chrono::milliseconds(5)) {
        std::vector<Json> events;
        for (const char* delta : deltas) {
            Json one = Json::object();
            one["event"] = "delta";
            one["run_id"] = kScriptedRunId;
            one["text"] = delta;
            events.push_back(std::move(one));
        }
        server->script(ScriptRule::on("POST", kStreamPattern)
                           .forNext(1)
                           .answer(Response::sse(events))
                           .deliver(Delivery().inPieces(0, pace)));
    }

    std::unique_ptr<FloatingAssistant> root;
};

}  // namespace quillon::test
