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

#include <QString>

#include <vector>

class QWidget;

namespace platform::ui {

// Shows the frame for `objects` with the pages of `pages` (in order) and
// answers S_OK once it is closed; a page that cannot be created or shown
// gives its code and no frame is shown.
HRESULT ShowPropertyFrame(QWidget* parent, const QString& caption, const std::vector<IUnknown*>& objects,
                          const std::vector<CLSID>& pages, LCID locale = 1033);

} // namespace platform::ui
