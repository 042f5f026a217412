#pragma once
// The small frame the Properties verb shows: a modal dialog holding the
// property pages of some objects, one tab per page, with OK, Cancel and
// Apply. Each page gets a site of the frame, the objects, and its place in
// its tab. OK and Apply write every dirty page to the objects (a page that
// refuses keeps the frame open on it); Cancel writes nothing. The run goes
// through the modal seam (ModalRunner.h), so tests answer the frame headless.
// Its buttons carry the object names "1" (OK), "2" (Cancel) and "12321"
// (Apply); the tab widget is "12320".
#include "platform/com/ComPtr.h"
#include "platform/com/ControlInterfaces.h"
#include "platform/com/Guid.h"

#include <QString>

#include <vector>

class QWidget;

namespace platform::ui {

// The standard colour, font and picture pages: controls list them among
// their pages, but the frame leaves them out (nothing builds them).
inline constexpr CLSID CLSID_StockFontPage = com::MakeGuid("{7EBDAAE0-8120-11CF-899F-00AA00688B10}");
inline constexpr CLSID CLSID_StockColorPage = com::MakeGuid("{7EBDAAE1-8120-11CF-899F-00AA00688B10}");
inline constexpr CLSID CLSID_StockPicturePage = com::MakeGuid("{7EBDAAE2-8120-11CF-899F-00AA00688B10}");

// Shows the frame for `objects` with the pages of `pages` (in order, the
// standard pages left out) and
// answers S_OK once it is closed; a page that cannot be created or shown
// gives its code and no frame is shown.
HRESULT ShowPropertyFrame(QWidget* parent, const QString& caption, const std::vector<IUnknown*>& objects,
                          const std::vector<CLSID>& pages, LCID locale = 1033);

} // namespace platform::ui
