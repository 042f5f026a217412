#pragma once
// The base of the control wrappers: a window hosting one control of the
// control library, created by its class id, whose members the wrappers reach
// by DISPID. Every wrapper member is one dispatch call with a fixed DISPID
// and type; a failed call throws ComError with its HRESULT. Colours travel as
// OLE_COLOR (VT_UI4), as the controls declare them, so system colours
// (0x80000000 | index) pass unchanged. A help request (F1) is left alone, so
// it reaches the parent. UI thread only.
#include "VelUtilities/COleFont.h"
#include "VelUtilities/CPicture.h"

#include "platform/com/DispatchBinding.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/ui/ControlSite.h"

#include <string>
#include <type_traits>

namespace platform::com {
class PropertyBag;
}

namespace VelUtilities {
// The window styles a wrapper's Create looks at: WS_VISIBLE shows the
// window, WS_DISABLED disables it; the others are accepted and ignored.
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
} // namespace VelUtilities

class CWndWrapperBase : public platform::ui::ControlSite {
public:
    using OLE_COLOR = ULONG;

    CWndWrapperBase();
    ~CWndWrapperBase() override;

    // The class id of the wrapped control.
    virtual const CLSID& GetClsid() const = 0;

    // Creates the control inside this window, then makes the window a child
    // of `parent` at `rect` with control id `id` and `windowName` as its
    // title. The class name and the create context are not used. False when
    // the control cannot be created; the window then stays as it was, with
    // no control and no parent, and CreateError() tells why.
    bool Create(const char* className, const char* windowName, DWORD style, const platform::gdi::RECT& rect,
                QWidget* parent, UINT id, void* createContext = nullptr);
    // The same, the control's initial state read from `persistFile`: the
    // stream form of its property bag. The storage form (`storage` true) is
    // not read yet and fails with E_NOTIMPL. A file that cannot be read or a
    // damaged bag fails before anything is created.
    bool Create(const char* windowName, DWORD style, const platform::gdi::RECT& rect, QWidget* parent, UINT id,
                const std::string& persistFile, bool storage = false);
    // Why the last Create failed (S_OK after a success).
    HRESULT CreateError() const { return createError_; }

    // Dispatch id -552.
    void AboutBox() const;

protected:
    // A property read as type V (VT_UI4 for OLE_COLOR, VT_VARIANT as it comes).
    template <class V>
    V GetProperty(DISPID id) const
    {
        return platform::com::VarType<V>::From(Typed(Driver().Get(id), platform::com::VarType<V>::vt));
    }
    template <class V>
    void SetProperty(DISPID id, const V& value) const
    {
        Driver().Put(id, platform::com::VarType<V>::To(value));
    }
    // A picture or font property: the wrapper takes a reference of its own;
    // none held gives an object holding nothing.
    CPicture GetPictureProperty(DISPID id) const;
    COleFont GetFontProperty(DISPID id) const;
    void SetDispatchProperty(DISPID id, IDispatch* object) const;
    // A method call with arguments in their natural order; R void for none.
    template <class R = void, class... A>
    R InvokeMethod(DISPID id, const A&... args) const
    {
        platform::com::Variant result = Driver().Call(id, {platform::com::VarType<A>::To(args)...});
        if constexpr (!std::is_void_v<R>)
            return platform::com::VarType<R>::From(Typed(std::move(result), platform::com::VarType<R>::vt));
    }

    // The stock members; each wrapper makes public those of its control.
    OLE_COLOR GetBackColor() const;
    void SetBackColor(OLE_COLOR color) const;
    COleFont GetFont() const;
    void SetFont(IDispatch* font) const;
    OLE_COLOR GetForeColor() const;
    void SetForeColor(OLE_COLOR color) const;
    bool GetEnabled() const;
    void SetEnabled(bool enabled) const;
    // The stock window handle is read-only: the setter's call fails.
    LONG GetHWnd() const;
    void SetHWnd(LONG window) const;
    std::string GetCaption() const;
    void SetCaption(const std::string& caption) const;

private:
    // `value` converted to `type` (VT_VARIANT: as it is); throws when it does not convert.
    static platform::com::Variant Typed(platform::com::Variant value, VARTYPE type);
    bool Fail(HRESULT hr);
    bool Place(const char* windowName, DWORD style, const platform::gdi::RECT& rect, QWidget* parent, UINT id,
               const platform::com::PropertyBag* state);

    HRESULT createError_ = S_OK;
};
