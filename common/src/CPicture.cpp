/*
 * Reads and writes the standard properties of a picture object through its dispatch interface.
 * Each getter names the variant type whose member it then reads, so the two must be changed
 * together.
 */
#include "VelUtilities/CPicture.h"

#include "TypedProperty.h"
#include "platform/oleobjects/OlePicture.h"

using platform::com::Variant;
using VelUtilities::GetAs;

CPicture::CPicture(IDispatch* picture) : DispatchDriver(VelUtilities::Adopt(picture)) {}

LONG CPicture::GetHandle() const { return GetAs(*this, DISPID_PICT_HANDLE, VT_I4).lVal; }
LONG CPicture::GetHPal() const { return GetAs(*this, DISPID_PICT_HPAL, VT_I4).lVal; }
void CPicture::SetHPal(LONG palette) const { Put(DISPID_PICT_HPAL, Variant(palette)); }
// This property is asked for as a short and read from iVal, where the other getters use a LONG.
SHORT CPicture::GetType() const { return GetAs(*this, DISPID_PICT_TYPE, VT_I2).iVal; }
LONG CPicture::GetWidth() const { return GetAs(*this, DISPID_PICT_WIDTH, VT_I4).lVal; }
LONG CPicture::GetHeight() const { return GetAs(*this, DISPID_PICT_HEIGHT, VT_I4).lVal; }
