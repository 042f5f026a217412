#pragma once
// A pair of stacked arrow buttons (up over down) that repeat while held and
// report OnElementSpun to the owner: true for the upper button.
#include "controls/elements/CPelButtonPairElement.h"

class CPelSpinElement : public CPelButtonPairElement {
public:
    CPelSpinElement(CPelElementListener* owner, QWidget* host);

    virtual void SetArrowSize(int size);
    virtual void SetRepeat(short initialDelayMs, short intervalMs);
    virtual void Refresh(int) { Invalidate(); }

    void Draw(platform::gdi::CDC& dc) override;
    void ReleaseCapture(bool, bool) override { ForceReleaseButtons(); }
    void SetCapture() override {}
    void SetRect(const platform::gdi::RECT& rect) override;
    void OnLButtonDown(unsigned flags, int x, int y) override;
    void OnLButtonDblClk(unsigned flags, int x, int y) override { OnLButtonDown(flags, x, y); }
    void OnLButtonUp(unsigned flags, int x, int y) override;
    void OnMouseMove(unsigned flags, int x, int y) override;

    void OnElementClicked(CPelElement* button) override;

    CPelRepeatButtonElement& Upper() { return m_first; }
    CPelRepeatButtonElement& Lower() { return m_second; }
};
