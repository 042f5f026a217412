#pragma once
// The members of a standard picture object by DISPID (Handle 0 and hPal 2 as
// the drawing objects' 32-bit numbers, Type 3, Width 4 and Height 5 in
// HIMETRIC), as the control wrappers hand pictures out. A failed call throws
// ComError with its HRESULT.
#include "platform/com/DispatchDriver.h"

class CPicture : public platform::com::DispatchDriver {
public:
    CPicture() = default;
    // Takes over the caller's reference.
    explicit CPicture(IDispatch* picture);

    LONG GetHandle() const;
    LONG GetHPal() const;
    void SetHPal(LONG palette) const;
    SHORT GetType() const;
    LONG GetWidth() const;
    LONG GetHeight() const;
};
