#pragma once
// A control's picture property: the OLE picture object it was given (kept
// for reading back and saving) and a holder the painter draws from.
#include "controls/painting/CPictureHolder.h"
#include "platform/com/ComPtr.h"
#include "platform/com/PropExchange.h"

#include <string_view>

class CPelPictureProperty {
public:
    CPelPictureProperty() { holder_.CreateEmpty(); }

    // Takes a picture object (null: none); a value that is no picture throws
    // DISP_E_TYPEMISMATCH and changes nothing.
    void Set(platform::com::ComPtr<IDispatch> picture);
    platform::com::ComPtr<IDispatch> Get() const { return picture_; }
    // Saves the picture under `name`, or loads it (none when the bag has none).
    void Exchange(platform::com::PropExchange& px, std::string_view name);

    CPictureHolder& Holder() { return holder_; }
    bool IsSet() const { return holder_.GetType() > PICTYPE_NONE; }
    bool IsBitmap() const { return holder_.GetType() == PICTYPE_BITMAP; }
    // The bitmap's size in pixels; 0 x 0 for other kinds.
    int Width() const;
    int Height() const;

private:
    platform::com::ComPtr<IDispatch> picture_;
    CPictureHolder holder_;
};
