#pragma once
// A composite element made of two repeating arrow buttons that report to it
// (the spin and scroll elements): colours, enabled state and palette apply
// to the element and both buttons, and it counts as captured while either
// button is.
#include "controls/elements/CPelRepeatButtonElement.h"

class CPelButtonPairElement : public CPelElement, public CPelElementListener {
public:
    void SetBackColor(COLORREF color) override;
    void SetForeColor(COLORREF color) override;
    void SetEnabled(bool enabled) override;
    void SetPalette(platform::gdi::HPALETTE palette) override;
    bool IsCaptured() const override;
    void SetHost(QWidget* host) override;

protected:
    CPelButtonPairElement(CPelElementListener* owner, QWidget* host);
    // The button holding the capture, null when neither does.
    CPelRepeatButtonElement* CapturedButton();
    // Force-releases both buttons, which stops their repeat.
    void ForceReleaseButtons();

    CPelRepeatButtonElement m_first;
    CPelRepeatButtonElement m_second;
};
