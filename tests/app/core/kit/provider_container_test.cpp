/*
 * Checks lazy creation, overriding and disposal in a provider container, and listener handling in
 * an observable value. The main providers form a chain in which shell reads client and client
 * reads config, and they write their creation and disposal to one global log. The container tests
 * compare that log as a list, so the order of events is tested along with the events themselves.
 * The fixture clears the log before each container test because the providers and the log are
 * shared by the whole program. The observable tests need neither and keep their own local records.
 */
#include "app/core/kit/observable.h"
#include "app/core/kit/provider_container.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillon {
namespace {

struct Service {
    std::string name;
    std::vector<std::string>* log;
    // Raised by the factory of the provider that depends on this service, so a value of 1 shows
    // that this factory ran once.
    int uses = 0;
};

std::vector<std::string> gLog;

Provider<Service> configProvider("config", [](ProviderContainer&) {
    gLog.push_back("create config");
    return std::make_shared<Service>(Service{"config", &gLog});
}, [](Service& s) { s.log->push_back("dispose config"); });

Provider<Service> clientProvider("client", [](ProviderContainer& c) {
    // The dependency is read before the creation is logged, so "create config" comes ahead of
    // "create client". Disposal in reverse order then ends a service before the ones it was built
    // from.
    c.read(configProvider).uses++;
    gLog.push_back("create client");
    return std::make_shared<Service>(Service{"client", &gLog});
}, [](Service& s) { s.log->push_back("dispose client"); });

Provider<Service> shellProvider("shell", [](ProviderContainer& c) {
    c.read(clientProvider).uses++;
    gLog.push_back("create shell");
    return std::make_shared<Service>(Service{"shell", &gLog});
}, [](Service& s) { s.log->push_back("dispose shell"); });

// Declared ahead of its definition because the factory of cycleA names cycleB, and cycleB in turn
// names cycleA.
extern Provider<Service> cycleB;
Provider<Service> cycleA("a", [](ProviderContainer& c) { c.read(cycleB); return std::make_shared<Service>(); });
Provider<Service> cycleB("b", [](ProviderContainer& c) { c.read(cycleA); return std::make_shared<Service>(); });

class ProviderContainerTest : public ::testing::Test {
protected:
    void SetUp() override { gLog.clear(); }
};

TEST_F(ProviderContainerTest, CreatesLazilyOnceAndDisposesInReverseOrderOfCreation) {
    {
        ProviderContainer container;
        EXPECT_TRUE(gLog.empty());
        Service& shell = container.read(shellProvider);
        EXPECT_EQ(&shell, &container.read(shellProvider));
        EXPECT_EQ(container.read(configProvider).uses, 1);
        EXPECT_EQ(gLog, (std::vector<std::string>{"create config", "create client", "create shell"}));
        gLog.clear();
    }
    EXPECT_EQ(gLog, (std::vector<std::string>{"dispose shell", "dispose client", "dispose config"}));
}

// With client overridden, reading shell builds the fake, so the real client factory never runs and
// config is never created. On disposal the fake's own disposer runs in place of the one that logs
// "dispose client".
TEST_F(ProviderContainerTest, OverridesReplaceTheFactoryAndTheirOwnDisposal) {
    ProviderContainer container;
    container.overrideWith(clientProvider,
                           [](ProviderContainer&) { return std::make_shared<Service>(Service{"fake", &gLog}); },
                           [](Service& s) { s.log->push_back("dispose fake"); });
    EXPECT_EQ(container.read(shellProvider).name, "shell");
    EXPECT_EQ(container.read(clientProvider).name, "fake");
    EXPECT_FALSE(container.has(configProvider));  // the override does not read the config
    gLog.clear();
    container.dispose();
    EXPECT_EQ(gLog, (std::vector<std::string>{"dispose shell", "dispose fake"}));
}

TEST_F(ProviderContainerTest, AFixedValueIsSharedAndNotDisposed) {
    auto fixed = std::make_shared<Service>(Service{"fixed", &gLog});
    {
        ProviderContainer container;
        container.overrideWithValue(configProvider, fixed);
        EXPECT_EQ(&container.read(configProvider), fixed.get());
        gLog.clear();
    }
    // The disposer of configProvider would have logged "dispose config" when the container went
    // out of scope; an empty log shows it was not applied to the supplied value.
    EXPECT_TRUE(gLog.empty());
}

// Three misuses: a read that leads from a to b and back to a, an override of a provider already
// created, and a read after disposal.
TEST_F(ProviderContainerTest, MisuseIsALogicError) {
    ProviderContainer container;
    EXPECT_THROW(container.read(cycleA), std::logic_error);
    container.read(configProvider);
    EXPECT_THROW(container.overrideWithValue(configProvider, std::make_shared<Service>()), std::logic_error);
    container.dispose();
    EXPECT_THROW(container.read(configProvider), std::logic_error);
}

TEST(Observable, TellsListenersInOrderAndStopsWhenTheHandleGoes) {
    Observable<int> value(1);
    std::vector<std::string> calls;
    auto first = value.listen([&](int v) { calls.push_back("first " + std::to_string(v)); });
    {
        auto second = value.listen([&](int v) { calls.push_back("second " + std::to_string(v)); });
        value.set(2);
    }
    value.set(3);
    // The value is already 3, so no listener is called and "first 3" appears once.
    value.setIfChanged(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 2", "second 2", "first 3"}));
    EXPECT_EQ(value.value(), 3);
}

TEST(Observable, AListenerMayRemoveAnotherWhileBeingCalled) {
    Observable<int> value(0);
    int secondCalls = 0;
    ListenerHandle second;
    auto first = value.listen([&](int) { second.reset(); });
    // Registered after first, so that first is called earlier and removes this listener before its
    // turn in the same round.
    second = value.listen([&](int) { ++secondCalls; });
    value.set(1);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(value.listenerCount(), 1u);
}

TEST(Observable, AHandleOutlivingItsObservableIsHarmless) {
    ListenerHandle handle;
    {
        Observable<int> value;
        handle = value.listen([](int) {});
    }
    // The observable is already destroyed, so the handle must let go without reaching into it.
    handle.reset();
    SUCCEED();
}

}  // namespace
}  // namespace quillon
