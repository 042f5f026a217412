#pragma once
// A complete windowless scroll bar: two repeating arrow buttons, a shaft with
// a proportional thumb, page areas that repeat while held, and thumb
// dragging. It reports OnElementScrolled with each new position. The
// "bottom" position lies at the bottom (vertical) or left (horizontal) end,
// the "top" position at the other; either may be the larger.
#include "controls/elements/CPelButtonPairElement.h"

class CPelScrollElement : public CPelButtonPairElement {
public:
    // Tracking states.
    static constexpr int kIdle = 0, kPageTop = 1, kThumb = 2, kPageBottom = 3;
    // How far the pointer may leave the shaft while dragging before the thumb snaps back.
    static constexpr int kDragSlop = 40;

    CPelScrollElement(CPelElementListener* owner, QWidget* host);
    ~CPelScrollElement() override;

    virtual short GetButtonSize() const { return short(m_buttonSize); }
    virtual void SetButtonSize(short size);
    virtual bool IsHorizontal() const { return m_horizontal; }
    virtual void SetHorizontal(bool horizontal);
    virtual void SetShaftColor(COLORREF color) { m_shaftColor = color; }
    virtual void GetRange(long* bottom, long* top) const;
    // Keeps the position inside the new range (without a notice).
    virtual void SetRange(long bottom, long top);
    virtual long GetPosition() const { return m_position; }
    // False, changing nothing, outside the range; no notice.
    virtual bool SetPosition(long position);
    virtual void GetSteps(long* line, long* page) const;
    virtual void SetSteps(long line, long page);
    virtual void SetRepeat(unsigned initialDelayMs, unsigned intervalMs);
    virtual bool GetTrackThumb() const { return m_trackThumb; }
    virtual void SetTrackThumb(bool track) { m_trackThumb = track; }
    virtual void OnPress(unsigned flags, int x, int y);

    void Draw(platform::gdi::CDC& dc) override;
    void ReleaseCapture(bool restore, bool force) override;
    void SetRect(const platform::gdi::RECT& rect) override;
    void OnLButtonDown(unsigned flags, int x, int y) override { OnPress(flags, x, y); }
    void OnLButtonDblClk(unsigned flags, int x, int y) override { OnPress(flags, x, y); }
    void OnLButtonUp(unsigned flags, int x, int y) override;
    void OnMouseMove(unsigned flags, int x, int y) override;

    void OnElementClicked(CPelElement* button) override;

    const platform::gdi::RECT& Shaft() const { return m_shaft; }
    const platform::gdi::RECT& Thumb() const { return m_thumb; }
    double PixelsPerUnit() const { return m_pixelsPerUnit; }
    int Tracking() const { return m_tracking; }
    CPelRepeatButtonElement& DecreaseButton() { return m_first; }
    CPelRepeatButtonElement& IncreaseButton() { return m_second; }

private:
    void Recalc();
    void LayoutButtons();
    void PlaceThumb();
    void ScrollBy(long step);
    void Report();
    bool InSlop(int x, int y) const;
    long Clamp(long position) const;
    void StartPageTimer(unsigned periodMs);
    void StopPageTimer();
    void PageTick();

    unsigned m_pageDelayMs = 200;
    unsigned m_pageIntervalMs = 50;
    long m_bottom = 0;
    long m_top = 100;
    long m_position = 0;
    platform::gdi::RECT m_shaft{};
    platform::gdi::RECT m_thumb{};
    double m_pixelsPerUnit = 1.0;
    platform::gdi::RECT m_pageTop{};
    platform::gdi::RECT m_pageBottom{};
    int m_tracking = kIdle;
    platform::gdi::POINT m_dragOffset{};
    long m_dragStart = 0;
    platform::gdi::POINT m_lastPoint{};
    bool m_horizontal = false;
    COLORREF m_shaftColor = 0x00808080;
    int m_buttonSize = 16;
    long m_pageChange = 10;
    long m_lineChange = 1;
    bool m_trackThumb = true;
};
