// The Qt engine as the host uses it: the view made, the application's entry run on it, the
// native window embedded in a host window, painted, and its first frame reported.
#include "host/win/engine/qt/qt_engine.h"

#include <QApplication>
#include <QWidget>

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace quillon::host {
namespace {

using namespace std::chrono_literals;

#ifndef QUILLON_FAKE_ROOT_APP_LIBRARY
#define QUILLON_FAKE_ROOT_APP_LIBRARY ""
#endif

std::wstring windowsPath(const std::string& path) {
    std::wstring wide(path.begin(), path.end());
    if (!wide.empty() && wide.front() == L'/') wide = L"Z:" + wide;
    for (wchar_t& c : wide) {
        if (c == L'/') c = L'\\';
    }
    return wide;
}

bool pumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

LRESULT CALLBACK plainProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcW(window, message, wparam, lparam);
}

class QtEngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The adapter embeds a native window: only the real platform plug-in makes one.
        _putenv_s("QT_QPA_PLATFORM", "windows");
        engine = new QtEngine();
    }
    static void TearDownTestSuite() {
        delete engine;
        engine = nullptr;
    }

    void SetUp() override {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = plainProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"QUILLON_TEST_HOST";
        RegisterClassW(&windowClass);
        host = CreateWindowExW(WS_EX_TOOLWINDOW, L"QUILLON_TEST_HOST", L"host", WS_POPUP, 100, 100, 320, 240, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(host, nullptr);
        EngineProject project;
        project.aotLibraryPath = windowsPath(QUILLON_FAKE_ROOT_APP_LIBRARY);
        controller = engine->createViewController(320, 240, project);
        ASSERT_TRUE(controller->hasEngine());
        ASSERT_TRUE(controller->hasView());
        // What the host window does with the view: its child, over the whole client area.
        SetParent(controller->viewWindow(), host);
        MoveWindow(controller->viewWindow(), 0, 0, 320, 240, TRUE);
    }

    void TearDown() override {
        controller.reset();
        if (host != nullptr) DestroyWindow(host);
    }

    QWidget* view() const { return QWidget::find(reinterpret_cast<WId>(controller->viewWindow())); }

    static QtEngine* engine;
    HWND host = nullptr;
    std::unique_ptr<EngineViewController> controller;
};

QtEngine* QtEngineTest::engine = nullptr;

TEST_F(QtEngineTest, TheApplicationsRootFillsTheEmbeddedView) {
    QWidget* surface = view();
    ASSERT_NE(surface, nullptr);
    auto* root = surface->findChild<QWidget*>(QStringLiteral("root"));
    ASSERT_NE(root, nullptr);
    ShowWindow(host, SW_SHOWNOACTIVATE);
    EXPECT_TRUE(pumpUntil([&] { return root->geometry() == QRect(0, 0, 320, 240); }))
        << "root at " << root->x() << "," << root->y() << " " << root->width() << "x" << root->height();

    MoveWindow(host, 100, 100, 400, 300, TRUE);
    MoveWindow(controller->viewWindow(), 0, 0, 400, 300, TRUE);
    EXPECT_TRUE(pumpUntil([&] { return root->geometry() == QRect(0, 0, 400, 300); }));
}

TEST_F(QtEngineTest, TheViewIsAnOpaqueChildWindow) {
    // A layered (translucent) window cannot be a child: it would never show.
    HWND native = controller->viewWindow();
    EXPECT_TRUE(GetWindowLongPtrW(native, GWL_STYLE) & WS_CHILD);
    EXPECT_FALSE(GetWindowLongPtrW(native, GWL_EXSTYLE) & WS_EX_LAYERED);
    ASSERT_NE(view(), nullptr);
    EXPECT_FALSE(view()->testAttribute(Qt::WA_TranslucentBackground));
}

TEST_F(QtEngineTest, TheFirstFrameAfterTheHostShowsIsReported) {
    int frames = 0;
    controller->setNextFrameCallback([&frames] { ++frames; });
    controller->forceRedraw();
    ShowWindow(host, SW_SHOWNOACTIVATE);
    EXPECT_TRUE(pumpUntil([&] { return frames == 1; }));
    // Once: a later frame does not call it again.
    controller->forceRedraw();
    const auto settled = std::chrono::steady_clock::now() + 300ms;
    pumpUntil([&] { return std::chrono::steady_clock::now() > settled; });
    EXPECT_EQ(frames, 1);
}

// The host window hides and shows the whole view; a child window is never told, so the adapter
// passes it on and the views see it (a gesture ends, animations stop).
TEST_F(QtEngineTest, TheHostWindowsHideAndShowReachTheViews) {
    auto* root = view()->findChild<QWidget*>(QStringLiteral("root"));
    ASSERT_NE(root, nullptr);
    ShowWindow(host, SW_SHOWNOACTIVATE);
    ASSERT_TRUE(pumpUntil([&] { return root->isVisible(); }));

    struct Change {
        UINT flags;
        bool visible;
    };
    for (const Change change : {Change{SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE, false},
                                Change{SWP_NOMOVE | SWP_NOSIZE, false}, Change{SWP_SHOWWINDOW, true},
                                Change{SWP_NOZORDER, true}}) {
        WINDOWPOS position{};
        position.hwnd = host;
        position.flags = change.flags;
        EXPECT_FALSE(controller->handleTopLevelWindowProc(host, WM_WINDOWPOSCHANGED, 0,
                                                          reinterpret_cast<LPARAM>(&position)));
        EXPECT_EQ(root->isVisible(), change.visible) << "flags " << change.flags;
    }
}

}  // namespace
}  // namespace quillon::host
