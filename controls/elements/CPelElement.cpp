#include "controls/elements/CPelElement.h"

#include "platform/ui/MouseCapture.h"
#include "platform/ui/WindowHandles.h"

#include <utility>

using namespace platform;

ui::HWND CPelElement::HostHandle() const { return m_host ? ui::WindowHandle(m_host.data()) : 0; }

void CPelElement::SetCapture()
{
    if (m_captured) return;
    m_previousCapture = ui::SetCapture(HostHandle());
    m_captured = true;
}

void CPelElement::ReleaseCapture(bool restore, bool force)
{
    if (force) {
        m_captured = false;
        m_previousCapture = 0;
        return;
    }
    if (!m_captured) return;
    m_captured = false;
    const ui::HWND previous = std::exchange(m_previousCapture, 0);
    // A capture another window has taken since stays with it.
    if (ui::GetCapture() != HostHandle()) return;
    ui::ReleaseCapture();
    if (restore && previous != 0) ui::SetCapture(previous);
}

void CPelElement::Invalidate()
{
    if (!m_host) return;
    m_host->update(QRect(m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top));
}
