#pragma once
// Drawing an object into a device context its caller gives (a printer page,
// a PDF file, an image) rather than into its own window: how a container
// prints the controls it hosts. Device contexts travel as pointers (HDC).
#include "platform/com/HResult.h"
#include "platform/com/Unknown.h"
#include "platform/gdi/GdiTypes.h"

#include <cstdint>

// The object's normal picture, the one aspect drawn.
inline constexpr DWORD DVASPECT_CONTENT = 1;
// An aspect the object does not draw.
inline constexpr HRESULT DV_E_DVASPECT = MakeHResult(0x8004006Bu);

struct IViewObject : IUnknown {
    BEACON_INTERFACE_ID("{0000010D-0000-0000-C000-000000000046}")
    // Draws `aspect` of the object into `drawDC`, filling `bounds` (logical
    // units of that context). The picture depends on the context's device
    // (screen or printer). `index`, `aspectInfo`, the target device, its
    // context, `windowBounds` and the continuation callback are accepted for
    // callers written against the wider protocol and not used.
    virtual HRESULT Draw(DWORD aspect, LONG index, void* aspectInfo, void* targetDevice,
                         platform::gdi::HDC targetDC, platform::gdi::HDC drawDC, const platform::gdi::RECT* bounds,
                         const platform::gdi::RECT* windowBounds, BOOL (*keepDrawing)(std::uintptr_t),
                         std::uintptr_t keepDrawingArgument) = 0;

protected:
    ~IViewObject() = default;
};
