#include "platform/ui/Caret.h"

#include "platform/gdi/SystemMetrics.h"
#include "platform/ui/WindowHandles.h"

#include <QPalette>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace platform::ui {
namespace {

// The caret is drawn by a small child of its owner filled with the text
// colour, so the owner's own painting never has to know about it.
struct CaretState {
    HWND owner = 0;
    QPointer<QWidget> mark;
    int hideCount = 1;
    gdi::POINT position;
};

CaretState& State()
{
    static CaretState state;
    return state;
}

// The live caret, null when there is none (or its owner is gone).
CaretState* Current()
{
    CaretState& s = State();
    if (s.owner != 0 && (!IsWindow(s.owner) || !s.mark)) s = CaretState{};
    return s.owner ? &s : nullptr;
}

CaretState* Owned(HWND window)
{
    CaretState* s = Current();
    return s && (window == 0 || window == s->owner) ? s : nullptr;
}

void Update(CaretState& s)
{
    s.mark->move(s.position.x, s.position.y);
    s.mark->setVisible(s.hideCount == 0);
    if (s.hideCount == 0) s.mark->raise();
}

} // namespace

bool CreateCaret(HWND window, int width, int height)
{
    QWidget* owner = WindowFromHandle(window);
    if (!owner || width < 0 || height < 0) return false;
    DestroyCaret();
    auto mark = std::make_unique<QWidget>(owner);
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    mark->setAutoFillBackground(true);
    QPalette palette = mark->palette();
    palette.setColor(QPalette::Window, owner->palette().color(QPalette::WindowText));
    mark->setPalette(palette);
    mark->resize(width ? width : gdi::GetSystemMetrics(gdi::SM_CXBORDER), height);
    mark->hide();
    CaretState& s = State();
    s = CaretState{};
    s.owner = window;
    s.mark = mark.release(); // owned by its parent from here on
    return true;
}

bool DestroyCaret()
{
    CaretState* s = Current();
    if (!s) return false;
    delete s->mark.data();
    *s = CaretState{};
    return true;
}

bool ShowCaret(HWND window)
{
    CaretState* s = Owned(window);
    if (!s || s->hideCount == 0) return false;
    --s->hideCount;
    Update(*s);
    return true;
}

bool HideCaret(HWND window)
{
    CaretState* s = Owned(window);
    if (!s) return false;
    ++s->hideCount;
    Update(*s);
    return true;
}

bool SetCaretPos(int x, int y)
{
    CaretState* s = Current();
    if (!s) return false;
    s->position = {x, y};
    Update(*s);
    return true;
}

bool GetCaretPos(gdi::POINT* position)
{
    CaretState* s = Current();
    if (!s || !position) return false;
    *position = s->position;
    return true;
}

HWND CaretOwner()
{
    const CaretState* s = Current();
    return s ? s->owner : 0;
}

bool IsCaretVisible()
{
    const CaretState* s = Current();
    return s && s->hideCount == 0;
}

} // namespace platform::ui
