// The UI Automation client interfaces the selection component calls, declared here because the
// MinGW headers do not have them. Written from Microsoft's public UI Automation reference: the
// interface identifiers, and the method order of each interface up to the last method called
// here (a caller only needs that leading part of the table; nothing here is implemented by us).
// Property, pattern and scope values are the documented constants.
#pragma once

#include <objbase.h>
#include <oaidl.h>
#include <windows.h>

namespace quillon::host::uia {

// {ff48dba4-60ef-4201-aa87-54103eef594e}
inline constexpr CLSID kClsidCUIAutomation = {
    0xff48dba4, 0x60ef, 0x4201, {0xaa, 0x87, 0x54, 0x10, 0x3e, 0xef, 0x59, 0x4e}};
// {30cbe57d-d9d0-452a-ab13-7ac5ac4825ee}
inline constexpr IID kIidAutomation = {
    0x30cbe57d, 0xd9d0, 0x452a, {0xab, 0x13, 0x7a, 0xc5, 0xac, 0x48, 0x25, 0xee}};
// {a94cd8b1-0844-4cd6-9d2d-640537ab39e9}
inline constexpr IID kIidValuePattern = {
    0xa94cd8b1, 0x0844, 0x4cd6, {0x9d, 0x2d, 0x64, 0x05, 0x37, 0xab, 0x39, 0xe9}};
// {32eba289-3583-42c9-9c59-3b6d9a1e9b6a}
inline constexpr IID kIidTextPattern = {
    0x32eba289, 0x3583, 0x42c9, {0x9c, 0x59, 0x3b, 0x6d, 0x9a, 0x1e, 0x9b, 0x6a}};

// The scope is a set of bits: element 1, children 2 and descendants 4 add up to 7, so a search
// also tests the element it starts from.
inline constexpr int kTreeScopeSubtree = 7;  // element | children | descendants

// Each pattern identifier belongs with one interface identifier above, kValuePatternId with
// kIidValuePattern and kTextPatternId with kIidTextPattern; GetCurrentPatternAs takes the two
// together.
inline constexpr int kValuePatternId = 10002;
inline constexpr int kTextPatternId = 10014;

inline constexpr int kProcessIdProperty = 30002;
// Arrives as VT_BOOL, where true is -1, so test against VARIANT_FALSE rather than comparing with
// 1.
inline constexpr int kHasKeyboardFocusProperty = 30008;
inline constexpr int kAutomationIdProperty = 30011;
inline constexpr int kIsPasswordProperty = 30019;
// Delivered as a 32-bit integer even in a 64-bit process, and 0 for an element that has no window
// of its own.
inline constexpr int kNativeWindowHandleProperty = 30020;
inline constexpr int kIsTextPatternAvailableProperty = 30040;

// The interfaces name each other only through pointers, so forward declarations are enough.
// CacheRequest gets no definition in this header and serves only to keep the signatures right.
struct Element;
struct ElementArray;
struct Condition;
struct TreeWalker;
struct CacheRequest;
struct TextRange;
struct TextRangeArray;

// IUIAutomationCondition: no methods of its own.
struct Condition : IUnknown {};

// IUIAutomationElement, methods 1 to 12.
struct Element : IUnknown {
    // The three IUnknown methods take slots 0 to 2, so SetFocus is slot 3 and GetCurrentPatternAs,
    // the twelfth method, slot 14. Removing or reordering a line would send later calls to the
    // wrong function without a compile error.
    virtual HRESULT STDMETHODCALLTYPE SetFocus() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** runtimeId) = 0;
    // A search without a match can succeed and still return a null element, so check the pointer
    // as well as the result code.
    virtual HRESULT STDMETHODCALLTYPE FindFirst(int scope, Condition* condition, Element** found) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAll(int scope, Condition* condition, ElementArray** found) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindFirstBuildCache(int scope, Condition* condition,
                                                          CacheRequest* cacheRequest, Element** found) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAllBuildCache(int scope, Condition* condition,
                                                        CacheRequest* cacheRequest, ElementArray** found) = 0;
    virtual HRESULT STDMETHODCALLTYPE BuildUpdatedCache(CacheRequest* cacheRequest, Element** updated) = 0;
    // Asks the provider anew on each call, and the caller clears the returned variant. For an
    // unsupported property this form gives a default value; the Ex form can ignore defaults and
    // report the lack of support.
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPropertyValue(int propertyId, VARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPropertyValueEx(int propertyId, BOOL ignoreDefault,
                                                                VARIANT* value) = 0;
    // Works only on an element that was fetched with a cache request covering this property.
    virtual HRESULT STDMETHODCALLTYPE GetCachedPropertyValue(int propertyId, VARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCachedPropertyValueEx(int propertyId, BOOL ignoreDefault,
                                                               VARIANT* value) = 0;
    // The returned pointer has the interface type named by `riid`, so the variable behind it must
    // match; the caller releases the reference.
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPatternAs(int patternId, REFIID riid, void** pattern) = 0;
};

// IUIAutomationElementArray.
struct ElementArray : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Length(int* length) = 0;
    // Indexes run from 0 to length - 1, unlike the Office collections, which start at 1.
    virtual HRESULT STDMETHODCALLTYPE GetElement(int index, Element** element) = 0;
};

// IUIAutomationTreeWalker, method 1.
struct TreeWalker : IUnknown {
    // The root has no parent and gives a null element, which is what ends a walk upwards.
    virtual HRESULT STDMETHODCALLTYPE GetParentElement(Element* element, Element** parent) = 0;
};

// IUIAutomationTextRange, methods 1 to 10.
struct TextRange : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Clone(TextRange** cloned) = 0;
    virtual HRESULT STDMETHODCALLTYPE Compare(TextRange* range, BOOL* same) = 0;
    // Endpoint 0 is the start and 1 the end; the sign of the result gives their order. Comparing a
    // range's own start with its own end gives 0 when the range is empty, as at a bare caret.
    virtual HRESULT STDMETHODCALLTYPE CompareEndpoints(int sourceEndpoint, TextRange* range,
                                                       int targetEndpoint, int* result) = 0;
    // Changes the range in place, so clone it first if the original extent is still needed.
    virtual HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(int unit) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAttribute(int attribute, VARIANT value, BOOL backward,
                                                    TextRange** found) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindText(BSTR text, BOOL backward, BOOL ignoreCase,
                                               TextRange** found) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAttributeValue(int attribute, VARIANT* value) = 0;
    // The array holds four doubles for each visible line, left, top, width and height, so three
    // lines give 12 values. It is empty when none of the text is visible.
    virtual HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** rectangles) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetEnclosingElement(Element** enclosing) = 0;
    // A `maxLength` of -1 means no limit. The caller frees the string with SysFreeString.
    virtual HRESULT STDMETHODCALLTYPE GetText(int maxLength, BSTR* text) = 0;
};

// IUIAutomationTextRangeArray.
struct TextRangeArray : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Length(int* length) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetElement(int index, TextRange** range) = 0;
};

// IUIAutomationTextPattern, methods 1 to 3.
struct TextPattern : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE RangeFromPoint(POINT point, TextRange** range) = 0;
    virtual HRESULT STDMETHODCALLTYPE RangeFromChild(Element* child, TextRange** range) = 0;
    // A caret without selected text may be returned as an empty range, so an array with one entry
    // does not prove that text is selected.
    virtual HRESULT STDMETHODCALLTYPE GetSelection(TextRangeArray** ranges) = 0;
};

// IUIAutomationValuePattern, methods 1 to 3.
struct ValuePattern : IUnknown {
    // Replaces the whole value, not a selected part: to turn "bc" into "X" within "abcd", the full
    // string "aXd" has to be set.
    virtual HRESULT STDMETHODCALLTYPE SetValue(BSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentValue(BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentIsReadOnly(BOOL* readOnly) = 0;
};

// IUIAutomation, methods 1 to 21.
struct Automation : IUnknown {
    // Two different pointers can stand for the same interface element, so comparing addresses does
    // not settle identity.
    virtual HRESULT STDMETHODCALLTYPE CompareElements(Element* first, Element* second, BOOL* same) = 0;
    virtual HRESULT STDMETHODCALLTYPE CompareRuntimeIds(SAFEARRAY* first, SAFEARRAY* second, BOOL* same) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRootElement(Element** root) = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromHandle(HWND window, Element** element) = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromPoint(POINT point, Element** element) = 0;
    // The focus is system-wide, so the element may belong to any process, the host included;
    // kProcessIdProperty tells which.
    virtual HRESULT STDMETHODCALLTYPE GetFocusedElement(Element** element) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRootElementBuildCache(CacheRequest* cacheRequest, Element** root) = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromHandleBuildCache(HWND window, CacheRequest* cacheRequest,
                                                                  Element** element) = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromPointBuildCache(POINT point, CacheRequest* cacheRequest,
                                                                 Element** element) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFocusedElementBuildCache(CacheRequest* cacheRequest,
                                                                  Element** element) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateTreeWalker(Condition* condition, TreeWalker** walker) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ControlViewWalker(TreeWalker** walker) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ContentViewWalker(TreeWalker** walker) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RawViewWalker(TreeWalker** walker) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RawViewCondition(Condition** condition) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ControlViewCondition(Condition** condition) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ContentViewCondition(Condition** condition) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateCacheRequest(CacheRequest** cacheRequest) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateTrueCondition(Condition** condition) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateFalseCondition(Condition** condition) = 0;
    // The variant is passed by value and must keep that form to match the binary interface. Its
    // type has to fit the property: VT_I4 for kProcessIdProperty, VT_BOOL for
    // kHasKeyboardFocusProperty.
    virtual HRESULT STDMETHODCALLTYPE CreatePropertyCondition(int propertyId, VARIANT value,
                                                              Condition** condition) = 0;
};

}  // namespace quillon::host::uia
