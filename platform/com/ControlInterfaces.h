#pragma once
// The interfaces between controls, their container and property pages:
// a page shown in a property frame for a set of objects and the frame (its
// site) it tells about its state; the pages a control names; the control's
// site in its container.
#include "platform/com/Unknown.h"
#include "platform/gdi/GdiTypes.h"

#include <cstdint>

// A window as the number the user-interface layer gives it (0: none).
using HWND = std::uint32_t;
// A key or mouse message on its way through pre-translation; the user-interface layer defines it.
struct MSG;

struct POINTL {
    LONG x;
    LONG y;
};
struct POINTF {
    float x;
    float y;
};

// A counted array of identifiers, allocated with CoTaskMemAlloc; the receiver frees pElems.
struct CAUUID {
    ULONG cElems;
    GUID* pElems;
};

// What a page tells its frame: title and help (CoTaskMemAlloc'd strings the frame frees) and size in pixels.
struct PROPPAGEINFO {
    ULONG cb;
    OLECHAR* pszTitle;
    platform::gdi::SIZE size;
    OLECHAR* pszDocString;
    OLECHAR* pszHelpFile;
    DWORD dwHelpContext;
};

// IPropertyPageSite::OnStatusChange flags.
inline constexpr DWORD PROPPAGESTATUS_DIRTY = 0x1;
inline constexpr DWORD PROPPAGESTATUS_VALIDATE = 0x2;
inline constexpr DWORD PROPPAGESTATUS_CLEAN = 0x4;

// IOleControlSite::TransformCoords flags.
inline constexpr DWORD XFORMCOORDS_POSITION = 0x1;
inline constexpr DWORD XFORMCOORDS_SIZE = 0x2;
inline constexpr DWORD XFORMCOORDS_HIMETRICTOCONTAINER = 0x4;
inline constexpr DWORD XFORMCOORDS_CONTAINERTOHIMETRIC = 0x8;

struct IPropertyPageSite : IUnknown {
    BEACON_INTERFACE_ID("{B196B28C-BAB4-101A-B69C-00AA00341D07}")
    // The page became dirty (PROPPAGESTATUS_DIRTY) or wants validation.
    virtual HRESULT OnStatusChange(DWORD flags) = 0;
    virtual HRESULT GetLocaleID(LCID* lcid) = 0;
    virtual HRESULT GetPageContainer(IUnknown** container) = 0;
    // S_FALSE when the frame did not use the message.
    virtual HRESULT TranslateAccelerator(MSG* message) = 0;

protected:
    ~IPropertyPageSite() = default;
};

struct IPropertyPage : IUnknown {
    BEACON_INTERFACE_ID("{B196B28D-BAB4-101A-B69C-00AA00341D07}")
    // The frame hands its site before anything else, and null before it lets the page go.
    virtual HRESULT SetPageSite(IPropertyPageSite* site) = 0;
    // Creates the page's window inside `parent` at `bounds`.
    virtual HRESULT Activate(HWND parent, const platform::gdi::RECT* bounds, BOOL modal) = 0;
    virtual HRESULT Deactivate() = 0;
    virtual HRESULT GetPageInfo(PROPPAGEINFO* info) = 0;
    // The objects whose properties the page edits (none: count 0).
    virtual HRESULT SetObjects(ULONG count, IUnknown** objects) = 0;
    virtual HRESULT Show(UINT command) = 0;
    virtual HRESULT Move(const platform::gdi::RECT* bounds) = 0;
    // S_OK when the page holds changes not yet applied, else S_FALSE.
    virtual HRESULT IsPageDirty() = 0;
    // Writes the page's values to the objects.
    virtual HRESULT Apply() = 0;
    virtual HRESULT Help(const OLECHAR* helpFolder) = 0;
    virtual HRESULT TranslateAccelerator(MSG* message) = 0;

protected:
    ~IPropertyPage() = default;
};

struct ISpecifyPropertyPages : IUnknown {
    BEACON_INTERFACE_ID("{B196B28B-BAB4-101A-B69C-00AA00341D07}")
    // The class identifiers of the object's pages, in the order they are shown.
    virtual HRESULT GetPages(CAUUID* pages) = 0;

protected:
    ~ISpecifyPropertyPages() = default;
};

struct IOleControlSite : IUnknown {
    BEACON_INTERFACE_ID("{B196B289-BAB4-101A-B69C-00AA00341D07}")
    virtual HRESULT OnControlInfoChanged() = 0;
    virtual HRESULT LockInPlaceActive(BOOL lock) = 0;
    // The container's object wrapped around the control, if any (else E_NOTIMPL).
    virtual HRESULT GetExtendedControl(IDispatch** control) = 0;
    // Converts between HIMETRIC and container units as `flags` say.
    virtual HRESULT TransformCoords(POINTL* himetric, POINTF* container, DWORD flags) = 0;
    virtual HRESULT TranslateAccelerator(MSG* message, DWORD modifiers) = 0;
    virtual HRESULT OnFocus(BOOL gotFocus) = 0;
    // Shows the control's property pages in a frame.
    virtual HRESULT ShowPropertyFrame() = 0;

protected:
    ~IOleControlSite() = default;
};
