/*
 * Gives typed access to the properties of a font automation object. Each getter fetches a property
 * by its standard dispatch id, asks for one variant type and reads the union member that belongs
 * to it, so type and member must change together. Setters put a Variant under the same id. No
 * value is kept here, so each call goes to the object.
 */
#include "VelUtilities/COleFont.h"

#include "TypedProperty.h"
#include "platform/oleobjects/OleFont.h"

using platform::com::Variant;
using VelUtilities::GetAs;

COleFont::COleFont(IDispatch* font) : DispatchDriver(VelUtilities::Adopt(font)) {}

std::string COleFont::GetName() const { return platform::com::BstrToUtf8(GetAs(*this, DISPID_FONT_NAME, VT_BSTR).bstrVal); }
void COleFont::SetName(const std::string& name) const { Put(DISPID_FONT_NAME, Variant(name)); }
// CY is a fixed-point number scaled by 10,000, so 12.5 points are held as 125000.
CY COleFont::GetSize() const { return GetAs(*this, DISPID_FONT_SIZE, VT_CY).cyVal; }
void COleFont::SetSize(CY size) const { Put(DISPID_FONT_SIZE, Variant(size)); }
// Automation's true is -1, not 1, so flags are compared with VARIANT_FALSE.
bool COleFont::GetBold() const { return GetAs(*this, DISPID_FONT_BOLD, VT_BOOL).boolVal != VARIANT_FALSE; }
void COleFont::SetBold(bool bold) const { Put(DISPID_FONT_BOLD, Variant(bold)); }
bool COleFont::GetItalic() const { return GetAs(*this, DISPID_FONT_ITALIC, VT_BOOL).boolVal != VARIANT_FALSE; }
void COleFont::SetItalic(bool italic) const { Put(DISPID_FONT_ITALIC, Variant(italic)); }
bool COleFont::GetUnderline() const { return GetAs(*this, DISPID_FONT_UNDER, VT_BOOL).boolVal != VARIANT_FALSE; }
void COleFont::SetUnderline(bool underline) const { Put(DISPID_FONT_UNDER, Variant(underline)); }
bool COleFont::GetStrikethrough() const
{
    return GetAs(*this, DISPID_FONT_STRIKE, VT_BOOL).boolVal != VARIANT_FALSE;
}
void COleFont::SetStrikethrough(bool strikethrough) const { Put(DISPID_FONT_STRIKE, Variant(strikethrough)); }
SHORT COleFont::GetWeight() const { return GetAs(*this, DISPID_FONT_WEIGHT, VT_I2).iVal; }
void COleFont::SetWeight(SHORT weight) const { Put(DISPID_FONT_WEIGHT, Variant(weight)); }
SHORT COleFont::GetCharset() const { return GetAs(*this, DISPID_FONT_CHARSET, VT_I2).iVal; }
void COleFont::SetCharset(SHORT charset) const { Put(DISPID_FONT_CHARSET, Variant(charset)); }
