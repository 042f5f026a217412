#include "VelUtilities/CPicture.h"

#include "TypedProperty.h"
#include "platform/oleobjects/OlePicture.h"

using platform::com::Variant;
using VelUtilities::GetAs;

namespace {
// The picture's handle and palette, which the picture header does not name.
constexpr DISPID kDispidHandle = 0;
constexpr DISPID kDispidHPal = 2;
} // namespace

CPicture::CPicture(IDispatch* picture) : DispatchDriver(VelUtilities::Adopt(picture)) {}

LONG CPicture::GetHandle() const { return GetAs(*this, kDispidHandle, VT_I4).lVal; }
LONG CPicture::GetHPal() const { return GetAs(*this, kDispidHPal, VT_I4).lVal; }
void CPicture::SetHPal(LONG palette) const { Put(kDispidHPal, Variant(palette)); }
SHORT CPicture::GetType() const { return GetAs(*this, DISPID_PICT_TYPE, VT_I2).iVal; }
LONG CPicture::GetWidth() const { return GetAs(*this, DISPID_PICT_WIDTH, VT_I4).lVal; }
LONG CPicture::GetHeight() const { return GetAs(*this, DISPID_PICT_HEIGHT, VT_I4).lVal; }
