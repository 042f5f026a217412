#include "controls/common/CPelInputControl.h"

#include "platform/ui/MouseCapture.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/WindowMessages.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QResizeEvent>
#include <QVariant>
#include <QWidget>

#include <string>

using namespace platform;

unsigned VirtualKeyOf(int key)
{
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return CPelInputControl::VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return CPelInputControl::VK_RETURN;
    case Qt::Key_Escape: return CPelInputControl::VK_ESCAPE;
    case Qt::Key_Space: return CPelInputControl::VK_SPACE;
    case Qt::Key_PageUp: return CPelInputControl::VK_PRIOR;
    case Qt::Key_PageDown: return CPelInputControl::VK_NEXT;
    case Qt::Key_End: return CPelInputControl::VK_END;
    case Qt::Key_Home: return CPelInputControl::VK_HOME;
    case Qt::Key_Left: return CPelInputControl::VK_LEFT;
    case Qt::Key_Up: return CPelInputControl::VK_UP;
    case Qt::Key_Right: return CPelInputControl::VK_RIGHT;
    case Qt::Key_Down: return CPelInputControl::VK_DOWN;
    case Qt::Key_Delete: return 46;
    default: return 0;
    }
}

namespace {
unsigned MouseFlags(const QMouseEvent* e)
{
    unsigned flags = 0;
    if (e->buttons() & Qt::LeftButton) flags |= MK_LBUTTON;
    if (e->modifiers() & Qt::ShiftModifier) flags |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier) flags |= MK_CONTROL;
    return flags;
}
} // namespace

unsigned KeyFlagsOf(const QKeyEvent* e)
{
    unsigned flags = 0;
    if (e->modifiers() & Qt::ShiftModifier) flags |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier) flags |= MK_CONTROL;
    if (e->modifiers() & Qt::AltModifier) flags |= MK_ALT;
    return flags;
}

std::u32string TypedCharsOf(const QKeyEvent* e)
{
    if ((e->modifiers() & Qt::ControlModifier) && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
        return std::u32string(1, char32_t(e->key() - Qt::Key_A + 1));
    return e->text().toStdU32String();
}

// Hands the widget's events to the control before the widget sees them.
class CPelInputControl::Filter : public QObject {
public:
    explicit Filter(CPelInputControl& control) : control_(control) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched != control_.Widget()) return false;
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease: {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() != Qt::LeftButton) return control_.OnOtherButton();
            const QPoint p = m->position().toPoint();
            if (e->type() == QEvent::MouseButtonPress) return control_.OnLButtonDown(MouseFlags(m), p.x(), p.y());
            if (e->type() == QEvent::MouseButtonDblClick)
                return control_.OnLButtonDblClk(MouseFlags(m), p.x(), p.y());
            const bool handled = control_.OnLButtonUp(MouseFlags(m), p.x(), p.y());
            // No control keeps the mouse past the release that ends its
            // press: a window holding it would take the next click anywhere.
            if (ui::GetCapture() == control_.Hwnd()) ui::ReleaseCapture();
            return handled;
        }
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(e);
            const QPoint p = m->position().toPoint();
            return control_.OnMouseMove(MouseFlags(m), p.x(), p.y());
        }
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            bool handled = control_.OnKeyDown(VirtualKeyOf(k->key()), KeyFlagsOf(k));
            for (char32_t ch : TypedCharsOf(k)) handled = control_.OnChar(ch, KeyFlagsOf(k)) || handled;
            return handled;
        }
        case QEvent::InputMethod: {
            bool handled = false;
            for (char32_t ch : static_cast<QInputMethodEvent*>(e)->commitString().toStdU32String())
                handled = control_.OnImeChar(ch) || handled;
            return handled;
        }
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(e);
            return control_.OnKeyUp(VirtualKeyOf(k->key()), KeyFlagsOf(k));
        }
        case QEvent::FocusIn:
            control_.focused_ = true;
            control_.focusReason_ = static_cast<QFocusEvent*>(e)->reason();
            control_.OnSetFocus();
            return false;
        case QEvent::FocusOut:
            control_.focused_ = false;
            control_.OnKillFocus();
            return false;
        case QEvent::Resize: {
            const QSize size = static_cast<QResizeEvent*>(e)->size();
            control_.OnSize(size.width(), size.height());
            return false;
        }
        default: break;
        }
        if (e->type() == ui::CaptureChangedEvent::EventType()) {
            control_.OnCaptureChanged();
            return true;
        }
        if (e->type() == ui::WindowMessageEvent::EventType()) {
            auto* message = static_cast<ui::WindowMessageEvent*>(e);
            ui::LRESULT result = 0;
            if (!control_.OnWindowMessage(message->Message(), message->WParam(), message->LParam(), result))
                return false;
            message->SetResult(result);
            return true;
        }
        return false;
    }

private:
    CPelInputControl& control_;
};

CPelInputControl::CPelInputControl(REFIID events) : CPelOleControl(events) {}

CPelInputControl::~CPelInputControl() = default;

namespace {
constexpr const char* kControlProperty = "pelControl";
constexpr const char* kClassProperty = "pelWindowClass";
} // namespace

CPelInputControl* CPelInputControl::FromWindow(const QWidget* window)
{
    return window ? reinterpret_cast<CPelInputControl*>(window->property(kControlProperty).value<quintptr>()) : nullptr;
}

std::string CPelInputControl::WindowClassOf(const QWidget* window)
{
    return window ? window->property(kClassProperty).toString().left(30).toStdString() : std::string();
}

void CPelInputControl::OnCreate()
{
    CPelOleControl::OnCreate();
    // The window carries its class name and its control, so windows can be found by class.
    Widget()->setProperty(kClassProperty, QString::fromStdString(GetControlClassName()));
    Widget()->setProperty(kControlProperty, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
    filter_ = std::make_unique<Filter>(*this);
    Widget()->installEventFilter(filter_.get());
}

ui::HWND CPelInputControl::Hwnd() const { return ui::WindowHandle(Widget()); }
