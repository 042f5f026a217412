// A module of its own that makes drawing objects, standing for a control
// library whose brushes and bitmaps another module draws with.
#include "platform/gdi/GdiObjects.h"

extern "C" __attribute__((visibility("default"))) platform::gdi::HBRUSH OtherModuleMakesABrush(COLORREF color)
{
    return platform::gdi::CreateSolidBrush(color);
}
