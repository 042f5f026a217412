#pragma once
// A windowless push button showing a picture, an arrow or a plain face; it
// reports OnElementClicked when the mouse is released over it (or at the
// press, when asked).
#include "controls/elements/CPelElement.h"

class CPelButtonElement : public CPelElement {
public:
    CPelButtonElement(CPelElementListener* listener, QWidget* host);

    virtual void SetClickOnRelease(bool onRelease) { m_clickOnRelease = onRelease; }
    // Either arrow setter turns arrow mode on.
    virtual void SetArrowDirection(int direction);
    virtual void SetArrowSize(int size);
    // A picture (IPictureDisp) with its transparent colour; a real picture
    // wins over the arrow. Null leaves the face without a picture.
    virtual void SetPicture(IDispatch* picture, COLORREF transparent);
    virtual void OnPress(unsigned flags, int x, int y);

    void Draw(platform::gdi::CDC& dc) override;
    void ReleaseCapture(bool restore, bool force) override;
    void OnLButtonDown(unsigned flags, int x, int y) override { OnPress(flags, x, y); }
    void OnLButtonDblClk(unsigned flags, int x, int y) override { OnPress(flags, x, y); }
    void OnLButtonUp(unsigned flags, int x, int y) override;
    void OnMouseMove(unsigned flags, int x, int y) override;

    bool IsPressed() const { return m_pressed != 0; }
    bool InArrowMode() const { return m_arrowMode; }

protected:
    void SetPressed(int pressed);
    void Report();

private:
    CPictureHolder m_picture;
    COLORREF m_pictureTransparent = CPelPainter::NO_COLOR;
    bool m_arrowMode = false;
    int m_arrowSize = 0;
    int m_arrowDirection = 2;
    int m_pressed = 0;
    bool m_clickOnRelease = true;
};
