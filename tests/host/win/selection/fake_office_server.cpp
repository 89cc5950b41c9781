// A stand-in for a running Word or PowerPoint, for the selection tests: built twice, as
// winword.exe and powerpnt.exe, so the host classifies it by its file name. It registers an
// automation object for "Word.Application" or "PowerPoint.Application" in the running object
// table and shows a window whose "Static" child holds the selected text: the tests change the
// selection with WM_SETTEXT and read the document with WM_GETTEXT. The PowerPoint object has no
// Selection.TextRange, so a client must take the shape-range way.
//
// When it is ready its window title ends with " ready". Closing the window ends it.

#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// {6C0F4A31-8E2B-4E55-9D7A-51A1C0DE0001} and ...0002: ids of our own, not the real programs'.
constexpr CLSID kFakeWordClass = {0x6c0f4a31, 0x8e2b, 0x4e55, {0x9d, 0x7a, 0x51, 0xa1, 0xc0, 0xde, 0x00, 0x01}};
// Differs from the Word id, so both programs can be registered at the same time.
constexpr CLSID kFakePowerPointClass = {0x6c0f4a31, 0x8e2b, 0x4e55, {0x9d, 0x7a, 0x51, 0xa1, 0xc0, 0xde, 0x00, 0x02}};

// The control that serves as the document. wWinMain sets it before the object is registered,
// because selectionText uses it on a client's first call.
HWND gSelectionText = nullptr;

using MemberCall = std::function<HRESULT(WORD flags, DISPPARAMS* parameters, VARIANT* result)>;

// An automation object whose members are looked up by name at run time. A member's dispatch id is
// its position in the list plus one: GetIDsOfNames hands it out and Invoke turns it back into an
// index. Members are therefore only appended, and the build functions add them before a client can
// see the object.
class FakeObject final : public IDispatch {
public:
    void add(const wchar_t* name, MemberCall call) { _members.push_back({name, std::move(call)}); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (riid == IID_IUnknown || riid == IID_IDispatch) {
            *object = static_cast<IDispatch*>(this);
            // The pointer handed out carries its own reference, which the client gives back
            // through Release.
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&_references); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The new count is kept in a local because the object may be gone by the time it is
        // returned.
        const ULONG left = InterlockedDecrement(&_references);
        if (left == 0) delete this;
        return left;
    }
    // Zero tells clients there is no type information, so they have to go by name through
    // GetIDsOfNames.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        // Only a member name alone is resolved; a request that also names arguments is refused.
        if (count != 1) return E_INVALIDARG;
        for (std::size_t i = 0; i < _members.size(); ++i) {
            // Case does not matter, as is usual for automation names; of two equal names the first
            // added wins.
            if (_wcsicmp(_members[i].name.c_str(), names[0]) == 0) {
                ids[0] = static_cast<DISPID>(i + 1);
                return S_OK;
            }
        }
        ids[0] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO*, UINT*) override {
        // Ids below 1 are turned away before the cast, where a negative id would become a huge
        // index.
        if (id < 1 || static_cast<std::size_t>(id) > _members.size()) return DISP_E_MEMBERNOTFOUND;
        return _members[static_cast<std::size_t>(id - 1)].call(flags, parameters, result);
    }

private:
    struct Member {
        std::wstring name;
        MemberCall call;
    };
    // Private, so that an object can end only through Release.
    ~FakeObject() = default;
    // The first reference belongs to whoever created the object with new.
    LONG _references = 1;
    std::vector<Member> _members;
};

// Makes a read-only property that yields another object. The captured pointer is not counted: it
// stays valid because the build functions keep their first reference to each child, so children
// last until the process ends.
MemberCall returns(FakeObject* child) {
    return [child](WORD flags, DISPPARAMS*, VARIANT* result) -> HRESULT {
        // Testing the single bit also accepts clients that set the method flag together with
        // property-get.
        if ((flags & DISPATCH_PROPERTYGET) == 0 || result == nullptr) return DISP_E_MEMBERNOTFOUND;
        child->AddRef();
        result->vt = VT_DISPATCH;
        result->pdispVal = child;
        return S_OK;
    };
}

// The Text property of both object trees. A put replaces the control's text and a get reads it
// afresh, so changes made with WM_SETTEXT show at the next call.
HRESULT selectionText(WORD flags, DISPPARAMS* parameters, VARIANT* result) {
    if ((flags & DISPATCH_PROPERTYPUT) != 0) {
        // Only a plain BSTR is taken; a string passed by reference has another type tag and is
        // refused.
        if (parameters == nullptr || parameters->cArgs != 1 || parameters->rgvarg[0].vt != VT_BSTR) {
            return DISP_E_TYPEMISMATCH;
        }
        SetWindowTextW(gSelectionText, parameters->rgvarg[0].bstrVal);
        return S_OK;
    }
    if (result == nullptr) return E_POINTER;
    const int length = GetWindowTextLengthW(gSelectionText);
    // One character more for the terminator GetWindowTextW writes: "brave" has length 5, needs 6,
    // and is cut back to 5 below.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(gSelectionText, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    result->vt = VT_BSTR;
    // The string passes to the client, which frees it with the result.
    result->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return S_OK;
}

// Answers the path Selection.Text. The caller owns the returned reference.
FakeObject* buildWord() {
    auto* application = new FakeObject;
    auto* selection = new FakeObject;
    selection->add(L"Text", selectionText);
    application->add(L"Selection", returns(selection));
    return application;
}

// Answers ActiveWindow.Selection.ShapeRange.Item(1).TextFrame.TextRange.Text, wired from the far
// end back to the application. Asking the selection itself for TextRange fails with an unknown
// name.
FakeObject* buildPowerPoint() {
    auto* application = new FakeObject;
    auto* window = new FakeObject;
    auto* selection = new FakeObject;
    auto* shapes = new FakeObject;
    auto* shape = new FakeObject;
    auto* frame = new FakeObject;
    auto* range = new FakeObject;
    range->add(L"Text", selectionText);
    frame->add(L"TextRange", returns(range));
    shape->add(L"TextFrame", returns(frame));
    shapes->add(L"Item", [shape](WORD, DISPPARAMS* parameters, VARIANT* result) -> HRESULT {
        // The index counts from 1 and must arrive as a 32-bit integer; 0, 2 or a 16-bit 1 all give
        // a bad index.
        if (parameters == nullptr || parameters->cArgs != 1 || parameters->rgvarg[0].vt != VT_I4 ||
            parameters->rgvarg[0].lVal != 1 || result == nullptr) {
            return DISP_E_BADINDEX;
        }
        shape->AddRef();
        result->vt = VT_DISPATCH;
        result->pdispVal = shape;
        return S_OK;
    });
    selection->add(L"ShapeRange", returns(shapes));
    window->add(L"Selection", returns(selection));
    application->add(L"ActiveWindow", returns(window));
    return application;
}

std::wstring classIdText(const CLSID& classId) {
    wchar_t text[64] = {};
    StringFromGUID2(classId, text, 64);
    return text;
}

LRESULT CALLBACK frameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Closing the frame destroys it, and the quit message posted here ends the loop in wWinMain so
    // that its cleanup runs.
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    // The path is lowercased in place first, so POWERPNT.EXE matches too; without a match the
    // program acts as Word.
    const bool powerPoint = wcsstr(_wcslwr(path), L"powerpnt") != nullptr;
    const wchar_t* programId = powerPoint ? L"PowerPoint.Application" : L"Word.Application";
    const CLSID& classId = powerPoint ? kFakePowerPointClass : kFakeWordClass;
    const wchar_t* kind = powerPoint ? L"Fake PowerPoint" : L"Fake Word";

    // In a single-threaded apartment, calls from other processes arrive through this thread's
    // message loop, so the objects and the window are used by one thread.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;

    WNDCLASSW frameClass{};
    frameClass.lpfnWndProc = frameProc;
    frameClass.hInstance = instance;
    frameClass.lpszClassName = L"FakeOfficeFrame";
    RegisterClassW(&frameClass);
    HWND frame = CreateWindowExW(0, L"FakeOfficeFrame", kind, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 400, 200,
                                 nullptr, nullptr, instance, nullptr);
    gSelectionText = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 5, 5, 380, 100, frame, nullptr,
                                     instance, nullptr);

    HKEY key = nullptr;
    // The key's default value leads from the program id to the class id, which a client needs to
    // find the object in the running object table.
    const std::wstring keyPath = std::wstring(programId) + L"\\CLSID";
    const std::wstring classText = classIdText(classId);
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        // The size is in bytes and includes the terminator.
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(classText.c_str()),
                       static_cast<DWORD>((classText.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }

    FakeObject* application = powerPoint ? buildPowerPoint() : buildWord();
    DWORD registration = 0;
    // A strong registration holds a reference of its own, keeping the object alive until it is
    // revoked.
    if (FAILED(RegisterActiveObject(application, classId, ACTIVEOBJECT_STRONG, &registration))) return 2;

    // Set only after the registry key and the table entry are dealt with, so a test that waits for
    // this title does not look for the object too early.
    SetWindowTextW(frame, (std::wstring(kind) + L" ready").c_str());
    MSG message;
    // Zero is the quit message and -1 an error; both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // Revoking drops the table's reference and Release the creator's; both come before COM is shut
    // down.
    RevokeActiveObject(registration, nullptr);
    application->Release();
    // Takes the program id's key away together with the CLSID key below it.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, programId);
    CoUninitialize();
    return 0;
}
