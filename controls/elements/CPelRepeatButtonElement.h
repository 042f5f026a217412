#pragma once
// An arrow button that reports a click at once when pressed and then repeats
// it while held: first after the initial delay, then every interval. One
// process-wide timer serves all of them, so at most one repeats at a time.
#include "controls/elements/CPelButtonElement.h"

class CPelRepeatButtonElement : public CPelButtonElement {
public:
    using CPelButtonElement::CPelButtonElement;
    ~CPelRepeatButtonElement() override;

    virtual void SetRepeat(unsigned initialDelayMs, unsigned intervalMs);

    void OnPress(unsigned flags, int x, int y) override;
    void OnLButtonUp(unsigned flags, int x, int y) override;
    void ReleaseCapture(bool restore, bool force) override;

private:
    void StartTimer(unsigned periodMs);
    void StopTimer();
    void Tick();

    unsigned m_initialDelayMs = 200;
    unsigned m_intervalMs = 50;
};
