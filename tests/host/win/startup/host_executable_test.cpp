// QuillonAI.exe as the user starts it: a second process, its window found by class and title,
// closed with WM_CLOSE; and the resources the build put into it.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

#ifndef QUILLON_HOST_EXECUTABLE
#define QUILLON_HOST_EXECUTABLE ""
#endif
#ifndef QUILLON_RESOURCE_SCRIPT
#define QUILLON_RESOURCE_SCRIPT ""
#endif

// The build gives Unix paths; Wine maps Z: to the root of the file system.
std::wstring WindowsPath(const std::string& path) {
    std::wstring wide(path.begin(), path.end());
    // The test for a leading slash comes before the slashes are turned round, and a path that
    // already starts with a drive letter gets no prefix. So /out/QuillonAI.exe becomes
    // Z:/out/QuillonAI.exe here and Z:\out\QuillonAI.exe after the loop.
    if (!wide.empty() && wide.front() == L'/') {
        wide = L"Z:" + wide;
    }
    for (wchar_t& c : wide) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    return wide;
}

std::wstring ExecutablePath() { return WindowsPath(QUILLON_HOST_EXECUTABLE); }

// Takes the process id into the EnumWindows callback and brings the window handle back, since the
// callback has a single LPARAM for both.
struct Found {
    DWORD processId;
    HWND window;
};

// Returning FALSE stops the enumeration at the first match, TRUE goes on to the next window. The
// owner is compared as well as the class, so a host window of another process is not taken for the
// one this test started.
BOOL CALLBACK FindHostWindow(HWND window, LPARAM context) {
    auto* found = reinterpret_cast<Found*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    if (owner == found->processId && std::wstring(className) == L"QUILLON_HOST_WINDOW") {
        found->window = window;
        return FALSE;
    }
    return TRUE;
}

class HostExecutable : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can use path without
    // asking again whether the file exists.
    void SetUp() override {
        path = ExecutablePath();
        ASSERT_FALSE(path.empty());
        ASSERT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES) << "QuillonAI.exe is built";
    }
    std::wstring path;
};

// Wine needs a moment to start a process; the bound only stops a broken run.
constexpr auto kStartLimit = std::chrono::seconds(120);

// The name becomes the last part of the test's name; message and wparam are posted to the window
// as they stand, with an lparam of 0.
struct CloseCase {
    const char* name;
    UINT message;
    WPARAM wparam;
};

class HostExecutableRun : public HostExecutable, public ::testing::WithParamInterface<CloseCase> {};

// WM_CLOSE ends the loop directly; the tray menu's Exit goes to the application over the
// channel, and the stand-in application closes the window.
TEST_P(HostExecutableRun, OpensItsWindowWithTheStandInEngineAndEndsWithCodeZero) {
    // CreateProcessW may write into its command line, so it gets the buffer of a local string that
    // is not const. The quotes keep a program path with spaces together as one argument.
    std::wstring commandLine = L"\"" + path + L"\" --alpha \"two words\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process));
    Found found{process.dwProcessId, nullptr};
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    // Three things end the loop: a visible window, the time limit, or the end of the process. A
    // wait of 0 milliseconds only asks for the state, and WAIT_TIMEOUT means the process still
    // runs, so an early crash is noticed at once and not after two minutes.
    while (found.window == nullptr && std::chrono::steady_clock::now() < deadline &&
           WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
        EnumWindows(&FindHostWindow, reinterpret_cast<LPARAM>(&found));
        if (found.window == nullptr || !IsWindowVisible(found.window)) {
            // A window that exists but is not shown yet is dropped and looked up again. After the
            // loop a handle that is not null therefore belongs to a window that was visible.
            found.window = nullptr;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ASSERT_NE(found.window, nullptr) << "no visible QUILLON_HOST_WINDOW";

    wchar_t title[64] = {};
    GetWindowTextW(found.window, title, 64);
    EXPECT_STREQ(title, L"Quillon AI");
    const LONG_PTR exStyle = GetWindowLongPtrW(found.window, GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(exStyle & WS_EX_NOACTIVATE);
    RECT rect{};
    GetWindowRect(found.window, &rect);
    // These are pixels at 96 DPI. At 144 DPI the same window opens at 120 and is 630 wide, so this
    // check needs an unscaled desktop.
    EXPECT_EQ(rect.left, 80);
    EXPECT_EQ(rect.right - rect.left, 420);
    wchar_t viewClass[64] = {};
    GetClassNameW(GetWindow(found.window, GW_CHILD), viewClass, 64);
    EXPECT_STREQ(viewClass, L"QUILLON_STANDIN_VIEW");

    // Posting returns at once. The window goes away while it handles the message, and the wait
    // below, not this call, sets how long that may take.
    PostMessageW(found.window, GetParam().message, GetParam().wparam, 0);
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 120000), WAIT_OBJECT_0);
    // GetExitCodeProcess gives a final code only for a process that has ended, hence the wait
    // before it. The start value 99 makes the check fail, rather than pass with a zero, if the
    // call writes nothing.
    DWORD exitCode = 99;
    GetExitCodeProcess(process.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

// MAKEWPARAM(40004, 0) puts the command id in the low word and 0 in the high word, the form in
// which Windows reports a choice from a menu.
INSTANTIATE_TEST_SUITE_P(Closing, HostExecutableRun,
                         ::testing::Values(CloseCase{"windowClose", WM_CLOSE, 0},
                                           CloseCase{"trayExit", WM_COMMAND, MAKEWPARAM(40004, 0)}),
                         [](const auto& info) { return std::string(info.param.name); });

// Looks the name up in the string table for language 0409 and code page 04B0; texts stored under
// another pair are not found. A missing entry comes back as a readable mark, so the comparison in
// the test fails with a clear message and the remaining names are still checked.
std::wstring VersionString(const std::vector<char>& block, const wchar_t* name) {
    std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    wchar_t* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) || value == nullptr) {
        return L"<missing>";
    }
    // The value points into the version block, so it is copied into a string of its own before it
    // leaves the function.
    return std::wstring(value);
}

TEST_F(HostExecutable, CarriesTheVersionBlock) {
    DWORD handle = 0;
    // A size of 0 means that the file has no version resource. The handle is only there because
    // the call asks for one.
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
    EXPECT_EQ(VersionString(block, L"ProductName"), L"Quillon AI");
    EXPECT_EQ(VersionString(block, L"FileDescription"), L"Quillon AI \u2014 Your Intelligent Research Companion");
    EXPECT_EQ(VersionString(block, L"FileVersion"), L"0.1.0+1");
    EXPECT_EQ(VersionString(block, L"ProductVersion"), L"0.1.0+1");
    EXPECT_EQ(VersionString(block, L"InternalName"), L"QuillonAI");
    EXPECT_EQ(VersionString(block, L"OriginalFilename"), L"QuillonAI.exe");
    EXPECT_EQ(VersionString(block, L"CompanyName"), L"Quillon AI");
    EXPECT_EQ(VersionString(block, L"LegalCopyright"), L"\u00a9 2026 Quillon AI");
}

// The texts above come out exactly only if no code page decides them: a UTF-8 script that the
// resource compiler reads in another code page drops or mangles every character past ASCII.
TEST(HostResourceScript, IsPlainAsciiSoEveryTextOfTheVersionBlockIsCodePageFree) {
    // Binary mode hands over the bytes as they are, with no translation of line ends. The carriage
    // return that may stay at the end of a line is below 0x80 and passes.
    std::ifstream script(std::filesystem::path(WindowsPath(QUILLON_RESOURCE_SCRIPT)), std::ios::binary);
    ASSERT_TRUE(script.is_open()) << QUILLON_RESOURCE_SCRIPT;
    std::string line;
    for (int number = 1; std::getline(script, line); ++number) {
        for (const char c : line) {
            // Where char is signed, a byte such as 0xC3 is negative and would count as less than
            // 0x80. The cast makes it 195, so the check fails as it must.
            EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "line " << number << ": " << line;
        }
    }
}

#pragma pack(push, 2)
// One entry of an icon group resource, 14 bytes long: four single bytes, two words, a double word
// and a word. With the default packing the compiler would pad it to 16, and from the second entry
// on each field would be read from the wrong place.
struct IconGroupEntry {
    BYTE width;
    BYTE height;
    BYTE colourCount;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

TEST_F(HostExecutable, CarriesIcon101InSixSizesAndTheManifest) {
    // Maps the file for its resources alone; none of its code runs and its imports are not
    // resolved.
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);

    HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(101), RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    // The group starts with three words, the third of which is the number of entries. The entries
    // follow directly, 6 bytes in, which is where header + 3 points.
    const auto* header = static_cast<const WORD*>(LockResource(LoadResource(module, group)));
    ASSERT_NE(header, nullptr);
    const WORD count = header[2];
    const auto* entries = reinterpret_cast<const IconGroupEntry*>(header + 3);
    std::vector<int> sizes;
    for (WORD i = 0; i < count; ++i) {
        // The width is a single byte and cannot hold 256, so the format stores 0 for it.
        sizes.push_back(entries[i].width == 0 ? 256 : entries[i].width);
        EXPECT_EQ(entries[i].bitCount, 32) << "32-bit colour";
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 256}));

    HRSRC manifestResource = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(manifestResource, nullptr);
    const char* text = static_cast<const char*>(LockResource(LoadResource(module, manifestResource)));
    // The resource is plain bytes with no terminating zero, so its length has to come from
    // SizeofResource.
    const std::string manifest(text, SizeofResource(module, manifestResource));
    EXPECT_NE(manifest.find("level=\"asInvoker\" uiAccess=\"false\""), std::string::npos);
    EXPECT_NE(manifest.find(">PerMonitorV2<"), std::string::npos);
    EXPECT_NE(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos) << "Windows 10 and later";
    // The header, the entries and the manifest text all point into the mapped file, so it is
    // released after the last check.
    FreeLibrary(module);
}

}  // namespace
