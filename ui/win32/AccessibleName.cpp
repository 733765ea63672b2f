/*
 * Gives a Win32 control an accessible name apart from its text by subclassing it. On WM_GETOBJECT
 * for the client area, the subclass procedure wraps the system's standard IAccessible in
 * NamedAccessible. That wrapper answers with the control's own name, and when asked with its
 * window text as the value, and passes every other call and interface to the standard object.
 * SetAccessibleName allocates the Naming that is handed to the subclass as reference data;
 * WM_NCDESTROY removes the subclass and deletes the Naming.
 */
#include "AccessibleName.h"

#include <commctrl.h>
#include <oleacc.h>

#include <new>
#include <utility>

namespace mirrel::ui {
namespace {

// (IID_IAccessible itself comes from the import library as a thunk's address, not the GUID.)

struct Naming {
    // What is read out as the control's name.
    std::wstring name;
    // Whether the control's current window text is reported as its value.
    bool textAsValue;
};

std::wstring WindowText(HWND window) {
    // Room for the text and the null that GetWindowTextW writes; the string is then cut to the
    // count returned, so a failed read gives an empty string.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Only questions about the control itself are answered from the Naming; its children keep the
// system's answers.
bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// The caller owns the new BSTR, as IAccessible getters require.
HRESULT ReturnText(const std::wstring& text, BSTR* out) {
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// The system's accessible object of a control with its name (and perhaps its value) replaced;
// everything else is the system's.
class NamedAccessible final : public IAccessible {
public:
    NamedAccessible(IAccessible* standard, HWND control, const Naming& naming)
        : m_standard(standard), m_control(control), m_naming(naming) {
        // The wrapper holds its own reference to the standard object until its destructor runs.
        m_standard->AddRef();
    }

    // IUnknown. Interfaces other than these (IEnumVARIANT, IOleWindow) are the system object's.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        // These identities are answered by the wrapper, so a client asking for IAccessible gets
        // the renamed object.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        // Any other interface comes from the standard object itself, so the caller then holds that
        // object's interface, not this one.
        return m_standard->QueryInterface(iid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&m_references); }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = InterlockedDecrement(&m_references);
        // The last Release deletes the object; with the destructor private, that is the only way
        // it is destroyed.
        if (left == 0) delete this;
        return left;
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        return m_standard->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return m_standard->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return m_standard->GetIDsOfNames(iid, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                     DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                     UINT* badArgument) override {
        return m_standard->Invoke(id, iid, locale, flags, parameters, result, exception,
                                  badArgument);
    }

    // IAccessible: the name and the value are ours.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (name == nullptr) return E_POINTER;
        if (!IsSelf(child)) return m_standard->get_accName(child, name);
        return ReturnText(m_naming.name, name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        if (value == nullptr) return E_POINTER;
        // For a child, or without textAsValue, the value stays the system's.
        if (!IsSelf(child) || !m_naming.textAsValue) return m_standard->get_accValue(child, value);
        // The text is read at each call, so a number that changes is read as it is now.
        return ReturnText(WindowText(m_control), value);
    }

    // IAccessible: the rest is the system's.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        return m_standard->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
        return m_standard->get_accChildCount(count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return m_standard->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
        return m_standard->get_accDescription(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        return m_standard->get_accRole(child, role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return m_standard->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* text) override {
        return m_standard->get_accHelp(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
        return m_standard->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* text) override {
        return m_standard->get_accKeyboardShortcut(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
        return m_standard->get_accFocus(child);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return m_standard->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* text) override {
        return m_standard->get_accDefaultAction(child, text);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
        return m_standard->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                          VARIANT child) override {
        return m_standard->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        return m_standard->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
        return m_standard->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return m_standard->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return m_standard->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return m_standard->put_accValue(child, value);
    }

private:
    ~NamedAccessible() { m_standard->Release(); }

    // The creator's reference; the WM_GETOBJECT handler drops it once LresultFromObject has taken
    // one for the client.
    LONG m_references = 1;
    IAccessible* m_standard;
    // Kept only to read its window text.
    HWND m_control;
    // A copy, so the wrapper keeps its own name even after the control's Naming is deleted.
    Naming m_naming;
};

LRESULT CALLBACK NamedControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT_PTR id, DWORD_PTR data) {
    auto* naming = reinterpret_cast<Naming*>(data);
    switch (message) {
        case WM_GETOBJECT:
            // The object id arrives as a 32-bit value, sign-extended or not.
            if (static_cast<DWORD>(lParam) == static_cast<DWORD>(OBJID_CLIENT)) {
                IAccessible* standard = nullptr;
                // If the standard object cannot be made, or the wrapper cannot be allocated, the
                // message goes on to the default procedure.
                if (SUCCEEDED(CreateStdAccessibleObject(control, OBJID_CLIENT,
                                                        __uuidof(IAccessible),
                                                        reinterpret_cast<void**>(&standard)))) {
                    auto* named = new (std::nothrow) NamedAccessible(standard, control, *naming);
                    // The wrapper now holds its own reference, so this one is dropped.
                    standard->Release();
                    if (named != nullptr) {
                        const LRESULT result =
                            LresultFromObject(__uuidof(IAccessible), wParam, named);
                        // LresultFromObject keeps a reference for the client; releasing the
                        // creator's reference leaves the client's as the one that ends the
                        // wrapper.
                        named->Release();
                        return result;
                    }
                }
            }
            break;
        case WM_NCDESTROY:
            // The subclass goes before the window does, and with it the Naming it was given.
            RemoveWindowSubclass(control, NamedControlProc, id);
            delete naming;
            break;
        default:
            break;
    }
    return DefSubclassProc(control, message, wParam, lParam);
}

}  // namespace

void SetAccessibleName(HWND control, std::wstring name, bool textAsValue) {
    // A null control gets no subclass, and nothing is allocated.
    if (control == nullptr) return;
    auto* naming = new Naming{std::move(name), textAsValue};
    // Subclass id 1. On failure the procedure never sees the Naming, so it is freed here; on
    // success WM_NCDESTROY frees it.
    if (!SetWindowSubclass(control, NamedControlProc, 1, reinterpret_cast<DWORD_PTR>(naming))) {
        delete naming;
    }
}

}  // namespace mirrel::ui
