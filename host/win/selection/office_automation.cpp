/*
 * Finds a running Word or PowerPoint, walks by property name from its application object to the
 * text range of the selection, then reads that range's text and optionally replaces it. Each step
 * returns an owning pointer that may be empty, and the property lookups accept a null object, so a
 * missing link anywhere on the way ends as a false result. The outcome then tells a missing
 * application, a failed step and a crash apart.
 */
#include "host/win/selection/office_automation.h"

#include "host/win/platform/com_ptr.h"
#include "host/win/selection/seh_guard.h"

#include <oleauto.h>
#include <windows.h>

namespace quillon::host {
namespace {

using Dispatch = ComPtr<IDispatch>;

bool dispatchId(IDispatch* object, const wchar_t* name, DISPID& id) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    return SUCCEEDED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
}

// A property get (or a method call with `arguments`) whose result is returned in `result`.
bool invoke(IDispatch* object, const wchar_t* name, WORD flags, VARIANT* arguments, UINT argumentCount,
            VARIANT& result) {
    DISPID id = 0;
    // On this early return `result` is still uninitialised, so a caller must neither read nor
    // clear it after false.
    if (object == nullptr || !dispatchId(object, name, id)) return false;
    DISPPARAMS parameters{arguments, nullptr, argumentCount, 0};
    VariantInit(&result);
    return SUCCEEDED(object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters, &result,
                                    nullptr, nullptr));
}

// Moves the object reference out of the variant. Marking the variant empty stops VariantClear from
// releasing a reference that `object` now owns; a result of another type is freed and gives an
// empty pointer.
Dispatch objectResult(VARIANT& value) {
    Dispatch object;
    if (value.vt == VT_DISPATCH && value.pdispVal != nullptr) {
        object = Dispatch(value.pdispVal);
        value.vt = VT_EMPTY;  // ownership moved
    }
    VariantClear(&value);
    return object;
}

Dispatch property(IDispatch* object, const wchar_t* name) {
    VARIANT value;
    if (!invoke(object, name, DISPATCH_PROPERTYGET, nullptr, 0, value)) return {};
    return objectResult(value);
}

Dispatch item(IDispatch* collection, int index) {
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_I4;
    argument.lVal = index;
    VARIANT value;
    // Both flags are passed because a server may expose Item either as a method or as a property
    // with an argument.
    if (!invoke(collection, L"Item", DISPATCH_METHOD | DISPATCH_PROPERTYGET, &argument, 1, value)) return {};
    return objectResult(value);
}

// Reads (and writes) the "Text" property of a text range.
bool readWriteText(IDispatch* range, std::u16string* textOut, const std::u16string* replacement) {
    if (range == nullptr) return false;
    VARIANT value;
    if (!invoke(range, L"Text", DISPATCH_PROPERTYGET, nullptr, 0, value)) return false;
    if (value.vt == VT_BSTR && textOut != nullptr) {
        const wchar_t* text = value.bstrVal != nullptr ? value.bstrVal : L"";
        // SysStringLen gives 0 for a null BSTR, so that case becomes an empty string, and embedded
        // nulls are kept.
        textOut->assign(reinterpret_cast<const char16_t*>(text), SysStringLen(value.bstrVal));
    }
    VariantClear(&value);
    if (replacement == nullptr) return true;

    DISPID id = 0;
    if (!dispatchId(range, L"Text", id)) return false;
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_BSTR;
    argument.bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(replacement->data()),
                                         static_cast<UINT>(replacement->size()));
    if (argument.bstrVal == nullptr) return false;
    // IDispatch requires the new value of a property put to be a named argument with this
    // identifier, hence one argument and one name.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS parameters{&argument, &named, 1, 1};
    const HRESULT written = range->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT,
                                          &parameters, nullptr, nullptr, nullptr);
    VariantClear(&argument);
    return SUCCEEDED(written);
}

Dispatch runningInstance(const wchar_t* programId) {
    CLSID classId;
    if (FAILED(CLSIDFromProgID(programId, &classId))) return {};
    ComPtr<IUnknown> unknown;
    // Looks only among registered running objects. A program that is not installed already stopped
    // at the class lookup; one that is not started stops here.
    if (FAILED(GetActiveObject(classId, nullptr, unknown.put())) || !unknown) return {};
    Dispatch application;
    if (FAILED(unknown->QueryInterface(IID_IDispatch, application.putVoid()))) return {};
    return application;
}

bool wordSelection(IDispatch* application, std::u16string* textOut, const std::u16string* replacement) {
    const Dispatch selection = property(application, L"Selection");
    return readWriteText(selection.get(), textOut, replacement);
}

// Tries the selected text first. If there is no text range, or reading or writing it fails, the
// text frame of the first selected shape is used instead, so a shape selected as a whole still
// gives its text.
bool powerPointSelection(IDispatch* application, std::u16string* textOut, const std::u16string* replacement) {
    const Dispatch window = property(application, L"ActiveWindow");
    const Dispatch selection = property(window.get(), L"Selection");
    if (!selection) return false;
    {
        const Dispatch range = property(selection.get(), L"TextRange");
        if (range && readWriteText(range.get(), textOut, replacement)) return true;
    }
    const Dispatch shapes = property(selection.get(), L"ShapeRange");
    // Office collections count from 1, so this is the first shape; further selected shapes are not
    // looked at.
    const Dispatch shape = item(shapes.get(), 1);
    const Dispatch frame = property(shape.get(), L"TextFrame");
    const Dispatch range = property(frame.get(), L"TextRange");
    return readWriteText(range.get(), textOut, replacement);
}

}  // namespace

OfficeOutcome OfficeAutomation::selection(OfficeApplication application, std::u16string* textOut,
                                          const std::u16string* replacement) {
    // Set outside the guarded routine so that it survives a false return: Word open but without a
    // usable selection gives failed, while no Word at all gives notRunning.
    bool running = false;
    // Collected locally, so a call that reads the text but then fails to write the replacement
    // leaves the caller's string untouched.
    std::u16string text;
    const GuardedResult result = runGuarded([&] {
        const Dispatch instance = runningInstance(
            application == OfficeApplication::word ? L"Word.Application" : L"PowerPoint.Application");
        if (!instance) return false;
        running = true;
        return application == OfficeApplication::word
                   ? wordSelection(instance.get(), textOut != nullptr ? &text : nullptr, replacement)
                   : powerPointSelection(instance.get(), textOut != nullptr ? &text : nullptr, replacement);
    });
    switch (result) {
        case GuardedResult::returnedTrue:
            if (textOut != nullptr) *textOut = std::move(text);
            return OfficeOutcome::done;
        case GuardedResult::returnedFalse:
            return running ? OfficeOutcome::failed : OfficeOutcome::notRunning;
        case GuardedResult::crashed:
            return OfficeOutcome::crashed;
    }
    return OfficeOutcome::failed;
}

}  // namespace quillon::host
