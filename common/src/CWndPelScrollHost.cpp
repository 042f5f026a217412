#include "VelUtilities/CWndPelScrollHost.h"

#include "platform/ui/WindowHandles.h"
#include "platform/ui/WindowMessages.h"

#include <QResizeEvent>
#include <QScrollBar>

const UINT CWndPelScrollHost::c_MsgScroll =
    platform::ui::RegisterWindowMessage("CWndPelScrollHost_OnScroll");

CWndPelScrollHost::CWndPelScrollHost() : scrollBar_(new QScrollBar(Qt::Horizontal, this))
{
    scrollBar_->setObjectName(QString::number(kScrollBarId));
    QObject::connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int position) { OnScroll(position); });
}

CWndPelScrollHost::~CWndPelScrollHost() = default;

bool CWndPelScrollHost::Create(QWidget* parent, const platform::gdi::RECT& rectangle, unsigned id)
{
    id_ = id;
    setParent(parent);
    setGeometry(rectangle.left, rectangle.top, rectangle.right - rectangle.left, rectangle.bottom - rectangle.top);
    scrollBar_->setGeometry(rect());
    show();
    return true;
}

void CWndPelScrollHost::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    scrollBar_->setGeometry(0, 0, event->size().width(), event->size().height());
}

void CWndPelScrollHost::OnScroll(int position)
{
    if (QWidget* parent = parentWidget())
        platform::ui::SendMessage(platform::ui::WindowHandle(parent), c_MsgScroll, id_,
                                  static_cast<platform::ui::LPARAM>(position));
}
