// The Win32 pieces on their own: the structured-exception guard, the deep clipboard copy, the
// text offered for rendering on demand and the marks that keep it out of clipboard history.
#include "wine_desktop.h"

#include "host/win/selection/seh_guard.h"
#include "host/win/selection/win32_clipboard_contents.h"
#include "host/win/selection/win32_selection_system.h"

#include <stdexcept>

namespace quillon::host::testing {
namespace {

TEST(StructuredExceptionGuard, TurnsAnyExceptionIntoAFailedCallAndKeepsWorking) {
    EXPECT_EQ(runGuarded([] { return true; }), GuardedResult::returnedTrue);
    EXPECT_EQ(runGuarded([] { return false; }), GuardedResult::returnedFalse);
    // Each kind of failure is raised three times, because a guard that worked once could still
    // leave the thread unable to catch the next exception.
    for (int round = 0; round < 3; ++round) {
        // The volatile write keeps the compiler from removing the access, so a real access
        // violation reaches the guard.
        EXPECT_EQ(runGuarded([] {
                      *static_cast<volatile int*>(nullptr) = 1;
                      return true;
                  }),
                  GuardedResult::crashed);
        EXPECT_EQ(runGuarded([] {
                      RaiseException(0xE0434352u, 0, 0, nullptr);
                      return true;
                  }),
                  GuardedResult::crashed);
        // The return type is spelled out because a body that only throws would otherwise be
        // deduced as void.
        EXPECT_EQ(runGuarded([]() -> bool { throw std::runtime_error("automation"); }), GuardedResult::crashed);
    }
    EXPECT_EQ(runGuarded([] { return true; }), GuardedResult::returnedTrue);
}

// These cases call the system functions directly, without a bridge or channel, so each one opens
// and closes the clipboard itself around the calls that need it.
class ClipboardParts : public ::testing::Test {
protected:
    void SetUp() override { _system = std::make_unique<Win32SelectionSystem>(nullptr, false); }
    const SelectionSystemApi& api() { return _system->api(); }
    // Only one window can have the clipboard open at a time, so this tries 50 times, 10 ms apart,
    // for about half a second.
    bool open() {
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (api().openClipboard()) return true;
            Sleep(10);
        }
        return false;
    }
    std::unique_ptr<Win32SelectionSystem> _system;
};

TEST_F(ClipboardParts, ADeepCopyPutsBackEveryFormatIncludingABitmap) {
    // The length is given because the data begins with a zero byte: three control bytes and six
    // letters make 9, where a plain literal would end at once.
    putOnClipboard(L"text \u00e9", testFormat(), std::string("\0\1\2custom", 9));
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 4);
    ReleaseDC(nullptr, screen);
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The clipboard is not emptied first, so the bitmap joins the text and the custom format. The
    // system owns the bitmap from here on, so it is not deleted.
    SetClipboardData(CF_BITMAP, bitmap);
    CloseClipboard();
    const ClipboardImage before = clipboardImage();

    ASSERT_TRUE(open());
    const std::optional<ClipboardContents> copy = api().copyClipboardContents();
    api().closeClipboard();
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->complete);

    // The original contents are overwritten, so whatever is found afterwards must come from the
    // copy. Format 0 means that only text is written.
    putOnClipboard(L"something else", 0, {});
    ASSERT_TRUE(open());
    ASSERT_TRUE(api().emptyClipboard());
    EXPECT_TRUE(api().restoreClipboardContents(*copy));
    api().closeClipboard();

    const ClipboardImage after = clipboardImage();
    EXPECT_EQ(clipboardText(), L"text \u00e9");
    bool hasBitmap = false;
    bool hasCustom = false;
    for (const auto& [format, bytes] : after) {
        // Only the presence of the bitmap is checked, since its handle is not global memory whose
        // bytes could be compared.
        hasBitmap |= format == CF_BITMAP;
        hasCustom |= format == testFormat() && bytes == std::string("\0\1\2custom", 9);
    }
    EXPECT_TRUE(hasBitmap);
    EXPECT_TRUE(hasCustom);
    // A copy is handed over at most once.
    ASSERT_TRUE(open());
    api().emptyClipboard();
    // The clipboard is emptied and the same copy offered again; the second restore must report
    // failure.
    EXPECT_FALSE(api().restoreClipboardContents(*copy));
    api().closeClipboard();
}

TEST_F(ClipboardParts, AnOwnerDrawnFormatMakesTheCopyIncomplete) {
    ASSERT_TRUE(open());
    api().emptyClipboard();
    // An owner-drawn format has no data to duplicate, since its owner paints it. The copy is still
    // returned, but with complete set to false.
    SetClipboardData(CF_OWNERDISPLAY, nullptr);
    api().writeClipboardText(u"with an owner-drawn part");
    api().closeClipboard();
    ASSERT_TRUE(open());
    const std::optional<ClipboardContents> copy = api().copyClipboardContents();
    api().closeClipboard();
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->complete);
}

TEST_F(ClipboardParts, OfferedTextIsRenderedOnlyWhenReadAndIsMarkedTransient) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(api().emptyClipboard());
    ASSERT_EQ(api().offerClipboardText(u"pasted text"), ClipboardWrite::written);
    api().markClipboardTransient();
    api().closeClipboard();
    // Nothing has read the clipboard yet, so the offer must still be unclaimed; the read below is
    // what changes that.
    EXPECT_FALSE(api().offeredTextTaken());

    EXPECT_EQ(clipboardText(), L"pasted text");
    EXPECT_TRUE(api().offeredTextTaken());

    bool excluded = false;
    int zeroMarks = 0;
    for (const auto& [format, bytes] : clipboardImage()) {
        wchar_t name[128] = {};
        // Predefined formats have no registered name, so the call fails for them and the buffer
        // stays empty, which matches none of the names below.
        GetClipboardFormatNameW(format, name, 128);
        const std::wstring formatName = name;
        // The two history marks count only when they hold a four-byte zero, which says no. For the
        // exclusion mark, being there is enough.
        const bool zero = bytes.size() == 4 && bytes == std::string(4, '\0');
        excluded |= formatName == L"ExcludeClipboardContentFromMonitorProcessing";
        if ((formatName == L"CanIncludeInClipboardHistory" || formatName == L"CanUploadToCloudClipboard") && zero) {
            ++zeroMarks;
        }
    }
    EXPECT_TRUE(excluded);
    EXPECT_EQ(zeroMarks, 2);
}

TEST_F(ClipboardParts, AnOfferNobodyReadsIsDroppedWhenTheClipboardIsEmptied) {
    ASSERT_TRUE(open());
    api().emptyClipboard();
    api().offerClipboardText(u"never read");
    api().closeClipboard();
    ASSERT_TRUE(open());
    // Emptying the clipboard withdraws the offer, and the user's text then takes its place. The
    // offer must not be reported as taken afterwards, even though the clipboard is read.
    api().emptyClipboard();
    api().writeClipboardText(u"the user's");
    api().closeClipboard();
    EXPECT_FALSE(api().offeredTextTaken());
    EXPECT_EQ(clipboardText(), L"the user's");
}

TEST(Win32Windows, ATitleIsReadIntoItsBufferLimit) {
    // The title has 600 characters, more than the 512 asked for below. That limit includes the
    // terminator, so 511 come back.
    HWND window = CreateWindowExW(0, L"Static", std::wstring(600, L'T').c_str(), WS_POPUP, 0, 0, 10, 10, nullptr,
                                  nullptr, nullptr, nullptr);
    Win32SelectionSystem system(nullptr, false);
    EXPECT_EQ(system.api().windowTitle(Win32SelectionSystem::handleOf(window), 512).size(), 511u);
    EXPECT_EQ(system.api().windowClassName(Win32SelectionSystem::handleOf(window), 256), u"Static");
    DestroyWindow(window);
    // The handle is now stale: it must be recognised as no window, and sending a copy message to
    // it must fail rather than wait.
    EXPECT_FALSE(system.api().isWindow(Win32SelectionSystem::handleOf(window)));
    EXPECT_EQ(system.api().sendCopyMessage(Win32SelectionSystem::handleOf(window)), MessageOutcome::failed);
}

}  // namespace
}  // namespace quillon::host::testing
