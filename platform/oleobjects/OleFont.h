#pragma once
// The standard font object: a font described by name, size in points (as
// currency, so 10.5 pt is Size 105000), weight, character set and styles,
// reached as IFont from C++ and as IFontDisp by DISPID. It makes the drawing
// font on request, tells IPropertyNotifySink sinks of its connection point
// which property changed, clones, and keeps itself in a property bag
// (IPersistBag).
#include "platform/com/ConnectionPoints.h"
#include "platform/com/PropertyBag.h"
#include "platform/gdi/GdiObjects.h"

// Dispatch ids of the font's properties.
inline constexpr DISPID DISPID_FONT_NAME = 0;
inline constexpr DISPID DISPID_FONT_SIZE = 2;
inline constexpr DISPID DISPID_FONT_BOLD = 3;
inline constexpr DISPID DISPID_FONT_ITALIC = 4;
inline constexpr DISPID DISPID_FONT_UNDER = 5;
inline constexpr DISPID DISPID_FONT_STRIKE = 6;
inline constexpr DISPID DISPID_FONT_WEIGHT = 7;
inline constexpr DISPID DISPID_FONT_CHARSET = 8;

inline constexpr SHORT FW_NORMAL = 400;
inline constexpr SHORT FW_BOLD = 700;

struct FONTDESC {
    UINT cbSizeofstruct;
    const OLECHAR* lpstrName;
    CY cySize;
    SHORT sWeight;
    SHORT sCharset;
    BOOL fItalic;
    BOOL fUnderline;
    BOOL fStrikethrough;
};

struct IFont : IUnknown {
    BEACON_INTERFACE_ID("{BEF6E002-A874-101A-8BBA-00AA00300CAB}")
    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    virtual HRESULT get_Size(CY* size) = 0;
    virtual HRESULT put_Size(CY size) = 0;
    virtual HRESULT get_Bold(BOOL* bold) = 0;
    virtual HRESULT put_Bold(BOOL bold) = 0;
    virtual HRESULT get_Italic(BOOL* italic) = 0;
    virtual HRESULT put_Italic(BOOL italic) = 0;
    virtual HRESULT get_Underline(BOOL* underline) = 0;
    virtual HRESULT put_Underline(BOOL underline) = 0;
    virtual HRESULT get_Strikethrough(BOOL* strikethrough) = 0;
    virtual HRESULT put_Strikethrough(BOOL strikethrough) = 0;
    virtual HRESULT get_Weight(SHORT* weight) = 0;
    virtual HRESULT put_Weight(SHORT weight) = 0;
    virtual HRESULT get_Charset(SHORT* charset) = 0;
    virtual HRESULT put_Charset(SHORT charset) = 0;
    // The drawing font; it belongs to the font object and stays valid until
    // a property or the ratio changes or the object goes.
    virtual HRESULT get_hFont(platform::gdi::HFONT* font) = 0;
    // A new, independent font object with the same properties.
    virtual HRESULT Clone(IFont** copy) = 0;
    // S_OK when `other` describes the same font, else S_FALSE.
    virtual HRESULT IsEqual(IFont* other) = 0;
    // `logical` device units stand for `himetric` HIMETRIC units in the
    // drawing font's height (default: the screen's pixels per inch).
    virtual HRESULT SetRatio(LONG logical, LONG himetric) = 0;

protected:
    ~IFont() = default;
};

// The font's dispatch interface (properties by the DISPID_FONT_* numbers).
struct IFontDisp : IDispatch {
    BEACON_INTERFACE_ID("{BEF6E003-A874-101A-8BBA-00AA00300CAB}")

protected:
    ~IFontDisp() = default;
};

// Creates a font object as `desc` describes (null: "MS Sans Serif" 8 pt) and asks it for `iid`.
HRESULT OleCreateFontIndirect(const FONTDESC* desc, REFIID iid, void** font);
