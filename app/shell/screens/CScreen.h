#pragma once
// One screen of the main program: its fixed description, the application
// context whose satellite bundle holds its name and pictures, the view that
// shows it (not owned: the frame owns views) and, for custom screens, a name
// of its own. Screens are copied by value into lists.
#include "app/shell/screens/ScreenInf.h"
#include "platform/gdi/GdiTypes.h"

#include <string>

struct S_APP_CONTEXT;
namespace platform::ui {
class CView;
}

class CScreen : public S_SCREEN_INF {
public:
    // Copies every field of `info`; no view, no name of its own.
    CScreen(const S_APP_CONTEXT* context, const S_SCREEN_INF* info);
    CScreen(const CScreen&) = default;
    CScreen& operator=(const CScreen&) = default;
    virtual ~CScreen();

    // The screen's own name when it has one, else the string of its name id
    // (at most 49 characters); "" when the bundle lacks it.
    std::string GetName() const;
    void SetName(const std::string& name) { m_strName = name; }

    // Bitmap 0, 1 or 2 (`kind`) from the satellite bundle at the size asked in
    // `size` (a 0 keeps the picture's own width or height); `size` then holds
    // the loaded size. Null, and `size` 0 by 0, for another kind or a picture
    // that cannot be loaded. The caller owns the bitmap.
    platform::gdi::HBITMAP LoadBitmap(int kind, platform::gdi::SIZE& size) const;

    platform::ui::CView* GetView() const { return m_pView; }
    void SetView(platform::ui::CView* view) { m_pView = view; }
    const S_APP_CONTEXT* GetContext() const { return m_pContext; }

private:
    const S_APP_CONTEXT* m_pContext;
    platform::ui::CView* m_pView = nullptr;
    std::string m_strName;
};
