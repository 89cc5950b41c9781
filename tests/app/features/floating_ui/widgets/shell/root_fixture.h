// The base of the journeys through the real root: the shell fixture (controller, fake window
// host and selection service, stand-in backend) started, and the root view shown at the window
// size of the first layout, with its regions published. UI thread only.
#pragma once

#include "app/features/floating_ui/widgets/shell/floating_assistant.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant_panel.h"
#include "tests/app/features/floating_ui/shell/shell_fixture.h"

#include <memory>

namespace quillon::test {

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

    // The panel's content as a `View`, or null.
    template <typename View>
    View* contentAs() const {
        return qobject_cast<View*>(root->panel()->content());
    }

    std::unique_ptr<FloatingAssistant> root;
};

}  // namespace quillon::test
