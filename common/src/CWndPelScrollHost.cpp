/*
 * Hosts a scroll control that fills the widget and passes its scroll events to the parent as a
 * registered window message. Create makes the control and connects its event, resizeEvent keeps it
 * at full size, and OnScroll sends the message.
 */
#include "VelUtilities/CWndPelScrollHost.h"

#include "platform/ui/WindowHandles.h"
#include "platform/ui/WindowMessages.h"

#include <QResizeEvent>

const UINT CWndPelScrollHost::c_MsgScroll = platform::ui::RegisterWindowMessage("CWndPelScrollHost_OnScroll");

CWndPelScrollHost::CWndPelScrollHost() : scrollBar_(std::make_unique<CPelScroll>()) {}

CWndPelScrollHost::~CWndPelScrollHost() = default;

bool CWndPelScrollHost::Create(QWidget* parent, const platform::gdi::RECT& rectangle, unsigned id)
{
    QWidget* const formerParent = parentWidget();
    const unsigned formerId = id_;
    // The id and parent are set before the control is made, and both go back to their former
    // values if that fails.
    id_ = id;
    setParent(parent);
    setGeometry(rectangle.left, rectangle.top, rectangle.right - rectangle.left, rectangle.bottom - rectangle.top);
    if (!scrollBar_->Create(nullptr, "", VelUtilities::WS_CHILD | VelUtilities::WS_VISIBLE,
                            {0, 0, width(), height()}, this, kScrollBarId)) {
        setParent(formerParent);
        id_ = formerId;
        return false;
    }
    scrollBar_->Events().On(PelControlsLib::PelScrollDisp::Scroll, [this](LONG position) { OnScroll(position); });
    show();
    return true;
}

void CWndPelScrollHost::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A resize can arrive before Create has made the control, and then there is nothing to fit.
    if (scrollBar_->Control()) scrollBar_->setGeometry(0, 0, event->size().width(), event->size().height());
}

void CWndPelScrollHost::OnScroll(LONG position)
{
    // The parent is looked up at each event, and without one the position is dropped. The message
    // carries this host's id first, so a parent with several hosts can tell them apart.
    if (QWidget* parent = parentWidget())
        platform::ui::SendMessage(platform::ui::WindowHandle(parent), c_MsgScroll, id_,
                                  static_cast<platform::ui::LPARAM>(position));
}
