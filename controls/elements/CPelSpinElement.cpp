/*
 * Splits its rectangle between two repeating buttons and forwards mouse input to them. A press
 * goes to the button under the pointer, later moves and the release to the one holding the
 * capture, and each click returns through OnElementClicked to be passed on as a spin notice.
 */
#include "controls/elements/CPelSpinElement.h"

CPelSpinElement::CPelSpinElement(CPelElementListener* owner, QWidget* host) : CPelButtonPairElement(owner, host)
{
    Upper().SetArrowDirection(2);
    Lower().SetArrowDirection(3);
}

void CPelSpinElement::SetArrowSize(int size)
{
    Upper().SetArrowSize(size);
    Lower().SetArrowSize(size);
}

void CPelSpinElement::SetRepeat(short initialDelayMs, short intervalMs)
{
    Upper().SetRepeat(unsigned(initialDelayMs), unsigned(intervalMs));
    Lower().SetRepeat(unsigned(initialDelayMs), unsigned(intervalMs));
}

void CPelSpinElement::Draw(platform::gdi::CDC& dc)
{
    if (!IsVisible()) return;
    Upper().Draw(dc);
    Lower().Draw(dc);
}

void CPelSpinElement::SetRect(const platform::gdi::RECT& rect)
{
    CPelElement::SetRect(rect);
    // Integer division gives an odd pixel to the lower button: a height of 21 splits into 10 and
    // 11.
    const int middle = rect.top + (rect.bottom - rect.top) / 2;
    Upper().SetRect({rect.left, rect.top, rect.right, middle});
    Lower().SetRect({rect.left, middle, rect.right, rect.bottom});
}

// A point outside the upper button goes to the lower one without a further check.
void CPelSpinElement::OnLButtonDown(unsigned flags, int x, int y)
{
    (Upper().Contains(x, y) ? Upper() : Lower()).OnLButtonDown(flags, x, y);
}

void CPelSpinElement::OnLButtonUp(unsigned flags, int x, int y)
{
    if (CPelRepeatButtonElement* button = CapturedButton()) button->OnLButtonUp(flags, x, y);
}

void CPelSpinElement::OnMouseMove(unsigned flags, int x, int y)
{
    if (CPelRepeatButtonElement* button = CapturedButton()) button->OnMouseMove(flags, x, y);
}

void CPelSpinElement::OnElementClicked(CPelElement* button)
{
    if (GetListener()) GetListener()->OnElementSpun(this, button == &Upper());
}
