/*
 * Checks which objects the provider graph hands out, first with its own providers and then with
 * the host-facing ones replaced through installHostOverrides. The tests read from the fixture's
 * container and look at the concrete type, identity and state of what comes back. In the second
 * group the fixture's messenger pair joins the two sides: a call made on one end is handled on the
 * other, and its reply comes back while the test waits. Overrides must be installed before the
 * first read of what they replace, so the derived fixture does it in its constructor.
 */
#include "app/core/api/api_client.h"
#include "app/core/config/app_config.h"
#include "app/core/identity/install_key_store.h"
#include "app/core/window/fake_windows_host.h"
#include "app/core/window/method_channel_windows_host.h"
#include "app/features/text_capture/channel_selection_service.h"
#include "app/features/text_capture/fake_selection_service.h"
#include "tests/app/startup/startup_fixture.h"

#include <optional>

namespace quillon::test {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;
using engine::MethodReply;

class ProvidersTest : public StartupFixture {};

TEST_F(ProvidersTest, WithoutOverridesTheGraphRunsOnTheInProcessFakes) {
    // A pointer dynamic_cast gives null for any other type, so this tells the in-process fake from
    // the channel-backed host.
    EXPECT_NE(dynamic_cast<FakeWindowsHost*>(&container.read(windowsHostProvider)), nullptr);
    EXPECT_NE(dynamic_cast<FakeSelectionService*>(&container.read(selectionServiceProvider)), nullptr);
    EXPECT_NE(dynamic_cast<ApiClient*>(&container.read(apiClientProvider)), nullptr);
    EXPECT_EQ(container.read(devicePixelRatioProvider).value(), 1.0);
    EXPECT_FALSE(container.read(appExitRequestedProvider).value());
    EXPECT_EQ(container.read(appConfigProvider).baseUrl(), AppConfig::fromEnvironment().baseUrl());
}

TEST_F(ProvidersTest, ServicesAreMadeOnFirstReadFromWhatTheyNeed) {
    // These checks must come before the first get, because fetching the client also makes the
    // config and key store it is built from.
    EXPECT_FALSE(container.has(appConfigProvider));
    EXPECT_FALSE(container.has(installKeyStoreProvider));
    auto api = std::dynamic_pointer_cast<ApiClient>(container.get(apiClientProvider));
    ASSERT_NE(api, nullptr);
    EXPECT_TRUE(container.has(appConfigProvider));
    EXPECT_TRUE(container.has(installKeyStoreProvider));
    EXPECT_EQ(api->store(), container.get(installKeyStoreProvider)) << "one install key store for everyone";
    EXPECT_EQ(api->config().baseUrl(), container.read(appConfigProvider).baseUrl());
    // Making the client leaves providers it has no need of unmade, so creation follows
    // dependencies and does not build the whole graph.
    EXPECT_FALSE(container.has(uiPreferencesProvider));
    EXPECT_FALSE(container.has(windowsHostProvider));
    EXPECT_EQ(&container.read(apiClientProvider), api.get()) << "made once, then kept";
}

TEST_F(ProvidersTest, DisposalClosesTheApiClientAndDisposesTheWindowsHost) {
    // Holding shared pointers keeps both objects alive past dispose(), so their state can still be
    // read once the container has let go of them.
    auto host = std::dynamic_pointer_cast<FakeWindowsHost>(container.get(windowsHostProvider));
    auto api = std::dynamic_pointer_cast<ApiClient>(container.get(apiClientProvider));
    ASSERT_TRUE(host && api);
    EXPECT_FALSE(host->disposed());
    EXPECT_FALSE(api->isClosed());
    container.dispose();
    EXPECT_TRUE(host->disposed());
    EXPECT_TRUE(api->isClosed());
}

class HostOverridesTest : public ProvidersTest {
protected:
    // The base fixture has already built the container and messenger pair here, and no test body
    // has read a provider yet.
    HostOverridesTest() { installHostOverrides(container, appSide()); }

    // The host calling the application on the window channel, as the host program does.
    MethodReply hostCalls(const std::string& method, const EncodableValue& argument) {
        engine::MethodChannel channel(hostSide(), kWindowsHostChannelName);
        std::optional<MethodReply> answer;
        channel.invokeMethod(method, argument, [&](MethodReply reply) { answer = std::move(reply); });
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        // Without an answer the caller gets a failed reply, so a later ok() check fails instead of
        // reading an empty optional.
        return answer.value_or(MethodReply::failure("no_answer"));
    }
};

TEST_F(HostOverridesTest, BindTheWindowsHostToTheWindowChannel) {
    auto* host = dynamic_cast<MethodChannelWindowsHost*>(&container.read(windowsHostProvider));
    ASSERT_NE(host, nullptr);
    std::vector<QString> actions;
    EventSubscription subscription = host->trayActions().subscribe([&](const QString& a) { actions.push_back(a); });
    EXPECT_TRUE(hostCalls("onTrayAction", "settings").ok());
    // The reply to the host and the event to the listener are checked apart: an ok reply alone
    // does not show that the action was delivered.
    ASSERT_TRUE(waitUntil([&] { return !actions.empty(); }));
    EXPECT_EQ(actions, std::vector<QString>{QStringLiteral("settings")});
}

TEST_F(HostOverridesTest, BindTheSelectionServiceToTheSelectionChannel) {
    engine::MethodChannel hostSelection(hostSide(), kSelectionChannelName);
    std::vector<std::string> methods;
    hostSelection.setMethodCallHandler([&](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
        methods.push_back(call.method);
        // The refusal travels inside a successful channel reply, so the outcome checked below
        // takes its failure and code from the map, not from a channel error.
        result->success(EncodableMap{{EncodableValue("ok"), EncodableValue(false)},
                                     {EncodableValue("code"), EncodableValue("no_selection")},
                                     {EncodableValue("message"), EncodableValue("Nothing is selected.")}});
    });
    auto& selection = container.read(selectionServiceProvider);
    ASSERT_NE(dynamic_cast<ChannelSelectionService*>(&selection), nullptr);
    const SelectionOutcome outcome = test::waitFor(selection.capture());
    // Comparing the whole list also fails if one capture calls the host twice.
    EXPECT_EQ(methods, std::vector<std::string>{"captureSelection"});
    EXPECT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.code(), QStringLiteral("no_selection"));
}

TEST_F(HostOverridesTest, DisposalStopsTheWindowsHostAnsweringTheHost) {
    // The read is what makes the host; the first hotkey call below needs it in place to be
    // answered.
    container.read(windowsHostProvider);
    EXPECT_TRUE(hostCalls("onHotkey", {}).ok());
    container.dispose();
    // A reply still arrives after disposal, but of the kind that means nobody handles the method,
    // which differs from the helper's own no_answer failure.
    EXPECT_EQ(hostCalls("onHotkey", {}).kind, MethodReply::Kind::notImplemented);
}

TEST_F(HostOverridesTest, EachContainerMakesAWindowsHostOfItsOwn) {
    ProviderContainer second;
    installHostOverrides(second, appSide());
    EXPECT_NE(container.get(windowsHostProvider), second.get(windowsHostProvider));
}

TEST_F(HostOverridesTest, OverridesComeBeforeTheFirstRead) {
    ProviderContainer late;
    // This read already makes a host from the default provider, so an override installed
    // afterwards is refused with an exception.
    late.read(windowsHostProvider);
    EXPECT_THROW(installHostOverrides(late, appSide()), std::logic_error);
}

}  // namespace
}  // namespace quillon::test
