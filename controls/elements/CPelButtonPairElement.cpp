#include "controls/elements/CPelButtonPairElement.h"

CPelButtonPairElement::CPelButtonPairElement(CPelElementListener* owner, QWidget* host)
    : CPelElement(owner, host), m_first(this, host), m_second(this, host)
{
    m_first.SetVisible(true);
    m_second.SetVisible(true);
}

void CPelButtonPairElement::SetBackColor(COLORREF color)
{
    CPelElement::SetBackColor(color);
    m_first.SetBackColor(color);
    m_second.SetBackColor(color);
}

void CPelButtonPairElement::SetForeColor(COLORREF color)
{
    CPelElement::SetForeColor(color);
    m_first.SetForeColor(color);
    m_second.SetForeColor(color);
}

void CPelButtonPairElement::SetEnabled(bool enabled)
{
    CPelElement::SetEnabled(enabled);
    m_first.SetEnabled(enabled);
    m_second.SetEnabled(enabled);
}

void CPelButtonPairElement::SetPalette(platform::gdi::HPALETTE palette)
{
    CPelElement::SetPalette(palette);
    m_first.SetPalette(palette);
    m_second.SetPalette(palette);
}

bool CPelButtonPairElement::IsCaptured() const
{
    return CPelElement::IsCaptured() || m_first.IsCaptured() || m_second.IsCaptured();
}

CPelRepeatButtonElement* CPelButtonPairElement::CapturedButton()
{
    if (m_first.IsCaptured()) return &m_first;
    if (m_second.IsCaptured()) return &m_second;
    return nullptr;
}

void CPelButtonPairElement::ForceReleaseButtons()
{
    m_first.ReleaseCapture(false, true);
    m_second.ReleaseCapture(false, true);
}

void CPelButtonPairElement::SetHost(QWidget* host)
{
    CPelElement::SetHost(host);
    m_first.SetHost(host);
    m_second.SetHost(host);
}
