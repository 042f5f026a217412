#include "controls/elements/CPelButtonElement.h"

#include "platform/com/ComPtr.h"
#include "platform/oleobjects/OlePicture.h"

using namespace platform;

CPelButtonElement::CPelButtonElement(CPelElementListener* listener, QWidget* host) : CPelElement(listener, host)
{
    m_picture.CreateEmpty();
}

void CPelButtonElement::SetArrowDirection(int direction)
{
    m_arrowDirection = direction;
    m_arrowMode = true;
}

void CPelButtonElement::SetArrowSize(int size)
{
    m_arrowSize = size;
    m_arrowMode = true;
}

void CPelButtonElement::SetPicture(IDispatch* picture, COLORREF transparent)
{
    m_picture.CreateEmpty();
    com::ComPtr<IPicture> pic;
    if (picture && SUCCEEDED(picture->QueryInterface(IPicture::Iid, pic.ReleaseAndGetVoidAddress()))) {
        gdi::HBITMAP bitmap = nullptr;
        gdi::HPALETTE palette = nullptr;
        SHORT type = ole::PICTYPE_NONE;
        pic->get_Type(&type);
        pic->get_Handle(&bitmap);
        pic->get_hPal(&palette);
        if (type == ole::PICTYPE_BITMAP && bitmap) m_picture.CreateFromBitmap(bitmap, palette, false);
    }
    m_pictureTransparent = transparent;
    if (m_picture.GetType() > PICTYPE_NONE) m_arrowMode = false;
}

void CPelButtonElement::SetPressed(int pressed)
{
    if (m_pressed == pressed) return;
    m_pressed = pressed;
    Invalidate();
}

void CPelButtonElement::Report()
{
    if (GetListener()) GetListener()->OnElementClicked(this);
}

void CPelButtonElement::OnPress(unsigned, int, int)
{
    if (!IsEnabled()) return;
    m_pressed = 1;
    SetCapture();
    Invalidate();
    if (!m_clickOnRelease) Report();
}

void CPelButtonElement::OnMouseMove(unsigned, int x, int y)
{
    if (!IsCaptured()) return;
    const bool inside = Contains(x, y);
    if (inside && !m_pressed)
        SetPressed(1);
    else if (!inside && m_pressed)
        SetPressed(0);
}

void CPelButtonElement::OnLButtonUp(unsigned, int x, int y)
{
    if (!IsCaptured()) return;
    m_pressed = 0;
    ReleaseCapture(true, false);
    Invalidate();
    if (Contains(x, y) && m_clickOnRelease) Report();
}

void CPelButtonElement::ReleaseCapture(bool restore, bool force)
{
    CPelElement::ReleaseCapture(restore, force);
    if (force) SetPressed(0);
}

void CPelButtonElement::Draw(gdi::CDC& dc)
{
    if (!IsVisible()) return;
    const gdi::CRect rect(*GetRect());
    if (m_picture.GetType() > PICTYPE_NONE) {
        gdi::CRect face = rect;
        DrawButtonFace(dc, face, m_pressed, GetBackColor(), true);
        face = rect;
        if (m_pressed) {
            face.left += EdgeWidth();
            face.top += EdgeHeight();
        }
        DrawPicture(dc, face, m_picture, 4, GetPalette(), m_pictureTransparent, IsEnabled(), GetBackColor());
    } else if (m_arrowMode) {
        DrawArrowButton(dc, rect, m_pressed, GetBackColor(), GetForeColor(), m_arrowSize != 0, m_arrowDirection,
                        IsEnabled());
    } else {
        DrawButtonFace(dc, rect, m_pressed, GetBackColor());
    }
}
