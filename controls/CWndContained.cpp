#include "controls/CWndContained.h"

#include "platform/gdi/CDC.h"
#include "platform/ui/BufferedPaint.h"
#include "platform/ui/WindowHandles.h"

#include <QEvent>
#include <QPainter>

using namespace platform;

CWndContained::CWndContained(CPelElementListener* listener)
    : CPelElementBase(listener), capture_(ui::WindowHandle(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent); // painting covers the whole area
}

bool CWndContained::Create(QWidget* parent, unsigned id, const gdi::RECT& bounds)
{
    setParent(parent);
    id_ = id;
    setGeometry(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
    hide();
    return true;
}

void CWndContained::EnableWindow(bool enable)
{
    SetEnabled(enable);
    setEnabled(enable);
}

void CWndContained::SetCapture() { capture_.Take(); }

void CWndContained::ReleaseCapture(bool restore) { capture_.Release(restore); }

void CWndContained::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    gdi::CDC target;
    if (!target.CreateForPainter(painter, gdi::ScreenDeviceCaps())) return;
    const gdi::CRect client(0, 0, width(), height());
    ui::PaintBuffered(target, client, [&](gdi::CDC& memory) { Draw(memory, client); });
}

void CWndContained::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) update();
}
