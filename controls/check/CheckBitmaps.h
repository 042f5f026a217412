#pragma once
// The built-in pictures of the check box and radio button styles, by their
// resource identifiers (check box 201-212, radio button 213-224): 13 x 13
// bitmaps on magenta, which draws transparent.
#include "platform/gdi/GdiObjects.h"

// A new bitmap for the identifier; null for an identifier that names none.
platform::gdi::HBITMAP LoadBuiltInBitmap(int id);
