/*
 * Checks the window behaviour of EngineView and the start of an application library by
 * AppLibraryLoader. For the loader, a fake library's entry sends back what it received over the
 * application's side of the messenger pair, and a handler on the host's side decodes that into a
 * field the tests wait for. The entry's return code needs no such wait and can be read as soon as
 * start() returns.
 */
#include "engine/core/standard_codec.h"
#include "engine/view/app_library_loader.h"
#include "engine/view/engine_view.h"
#include "tests/host/portable/channel_fixture.h"

#include <QSignalSpy>
#include <QVBoxLayout>

namespace quillon::host::test {
namespace {

TEST(EngineViewTest, IsAFramelessTranslucentWindow) {
    engine::EngineView view;
    EXPECT_TRUE(view.isWindow());
    EXPECT_TRUE(view.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(view.testAttribute(Qt::WA_TranslucentBackground));
}

TEST(EngineViewTest, ChildWidgetsFillTheViewWhenShownAndWhenItResizes) {
    engine::EngineView view;
    view.resize(420, 700);
    view.show();
    // A child with a layout of its own sizes itself to its hint when first shown; the view must
    // win over that.
    auto* child = new QWidget(&view);
    new QVBoxLayout(child);
    child->show();
    EXPECT_EQ(child->geometry(), QRect(0, 0, 420, 700));

    // The geometry is checked with no event processing in between, so the child must be resized
    // within the view's own resize.
    view.resize(300, 200);
    EXPECT_EQ(child->geometry(), QRect(0, 0, 300, 200));

    // Qt::Window makes this a top-level window although it has a parent; the parent still owns and
    // deletes it.
    auto* popup = new QWidget(&view, Qt::Window);
    popup->resize(50, 50);
    popup->show();
    EXPECT_EQ(popup->size(), QSize(50, 50)) << "windows of the view's own are left alone";
}

TEST(EngineViewTest, ReportsWhenItIsClosed) {
    engine::EngineView view;
    // The spy counts only signals emitted after it is connected, so it must exist before close().
    QSignalSpy closed(&view, &engine::EngineView::closed);
    view.show();
    view.close();
    EXPECT_EQ(closed.count(), 1);
}

TEST(EngineViewTest, RunsTheNextFrameCallbackOnceAfterAPaint) {
    engine::EngineView view;
    view.resize(100, 100);
    int frames = 0;
    view.setNextFrameCallback([&] { ++frames; });
    view.show();
    ASSERT_TRUE(quillon::test::waitUntil([&] { return frames == 1; }));
    // This forces a second paint. The short wait afterwards gives a wrongly kept callback time to
    // run and raise the count to 2.
    view.repaint();
    quillon::test::processEventsFor(std::chrono::milliseconds(20));
    EXPECT_EQ(frames, 1);
}

// QWidget::setWindowFlags hides a shown window, hence the visibility check after the change.
TEST(EngineViewTest, AlwaysOnTopChangesOnAShownWindowKeepItShown) {
    engine::EngineView view;
    view.show();
    view.setAlwaysOnTop(true);
    EXPECT_TRUE(view.isAlwaysOnTop());
    EXPECT_TRUE(view.isVisible());
}

class AppLibraryLoaderTest : public ChannelFixture {
protected:
    AppLibraryLoaderTest() {
        // The fake entry ends its report with this name, which proves that the view's pointer
        // reached it.
        view.setObjectName("the-view");
        hostSide().setMessageHandler("test/entry", [this](engine::ByteList message, engine::BinaryMessenger::Reply) {
            auto decoded = engine::StandardMessageCodec::decode(message);
            if (decoded) report = *decoded.value;
        });
    }
    // The handler captures this, and the messenger belongs to the base fixture, which outlives the
    // members here. Clearing it first keeps a late message from writing to a destroyed report.
    ~AppLibraryLoaderTest() override { hostSide().setMessageHandler("test/entry", nullptr); }

    engine::EngineView view;
    std::optional<EncodableValue> report;
};

TEST_F(AppLibraryLoaderTest, CallsTheEntryWithTheMessengerTheViewAndTheArguments) {
    engine::AppLibraryLoader loader(QStringLiteral(QUILLON_FAKE_APP_LIBRARY));
    // The non-ASCII and the empty argument must arrive unchanged and keep their positions. The
    // entry reports the count first, so three arguments give a list of five items.
    ASSERT_TRUE(loader.start(appSide(), &view, {"--flag", "zwölf", ""})) << loader.errorString().toStdString();
    EXPECT_EQ(loader.entryResult(), 0);
    ASSERT_TRUE(quillon::test::waitUntil([&] { return report.has_value(); }));
    EXPECT_EQ(*report, EncodableValue(EncodableList{std::int32_t{3}, "--flag", "zwölf", "", "the-view"}));
}

TEST_F(AppLibraryLoaderTest, NoArgumentsIsAnEmptyList) {
    engine::AppLibraryLoader loader(QStringLiteral(QUILLON_FAKE_APP_LIBRARY));
    ASSERT_TRUE(loader.start(appSide(), &view, {}));
    ASSERT_TRUE(quillon::test::waitUntil([&] { return report.has_value(); }));
    EXPECT_EQ(*report, EncodableValue(EncodableList{std::int32_t{0}, "the-view"}));
}

// Only a part of the error text is compared, as the rest can hold paths or loader messages that
// vary by system.
struct LoadFailure {
    const char* name;
    const char* path;
    std::vector<std::string> arguments;
    const char* errorPart;
};

// The base is already a testing::Test, so only WithParamInterface is added; TestWithParam would
// bring in a second Test base.
class AppLibraryLoadFailureTest : public AppLibraryLoaderTest, public testing::WithParamInterface<LoadFailure> {};

TEST_P(AppLibraryLoadFailureTest, SaysWhyTheApplicationDidNotStart) {
    const LoadFailure& c = GetParam();
    engine::AppLibraryLoader loader(QString::fromUtf8(c.path));
    EXPECT_FALSE(loader.start(appSide(), &view, c.arguments));
    EXPECT_TRUE(loader.errorString().contains(QString::fromLatin1(c.errorPart))) << loader.errorString().toStdString();
}

// The cases fail at successive stages: finding the file, loading it, resolving the entry, and the
// entry's own result. With "fail:7" the entry runs and sends its report, then returns 7, and a
// non-zero code makes start() return false.
INSTANTIATE_TEST_SUITE_P(
    Failures, AppLibraryLoadFailureTest,
    testing::Values(LoadFailure{"missingFile", "/nonexistent/data/app.so", {}, "does not exist"},
                    LoadFailure{"notALibrary", QUILLON_NOT_A_LIBRARY, {}, "could not be loaded"},
                    LoadFailure{"noEntry", QUILLON_FAKE_NO_ENTRY_LIBRARY, {}, "has no entry quillon_app_main"},
                    LoadFailure{"entryFails", QUILLON_FAKE_APP_LIBRARY, {"fail:7"}, "failed with code 7"}),
    [](const auto& info) { return std::string(info.param.name); });

// The path hangs on the executable's directory, not on the working directory.
TEST(AppLibraryLoaderPathTest, LooksForDataAppSoBesideTheExecutable) {
    EXPECT_EQ(engine::AppLibraryLoader::defaultLibraryPath(),
              QCoreApplication::applicationDirPath() + QStringLiteral("/data/app.so"));
}

}  // namespace
}  // namespace quillon::host::test
