#pragma once
// The legend page's contained dialog: a frame (203) filling the dialog and,
// inside it at the margins, a hosted legend elements control (206) that the
// dialog hands the legend's rows and asks for their size. Drawn with the
// scheme's palette in the module's language. UI thread only.
#include "VelGraphReports/VelGraphReports.h"
#include "VelUtilities/CDlgOrvContained.h"
#include "platform/com/ComPtr.h"

class QFrame;
namespace platform::ui {
class ControlSite;
}

class CDlgLegendElements : public CDlgOrvContained {
public:
    enum { IDD = 235, IDC_FRAME = 203, IDC_LEGEND_ELEMENTS = 206 };
    // The legend's distance from each edge of the page, in pixels.
    static constexpr int kMargin = 14;

    CDlgLegendElements();
    ~CDlgLegendElements() override;

    // Makes the dialog child `id` of `parent` with its frame and hosted
    // control. Throws ComError when the control cannot be made or answers no
    // ILegendElements (the dialog then holds no control).
    void Create(QWidget* parent, unsigned id);

    // Hands the rows to the hosted control; nothing without one.
    void SetEntries(VELGRIDREPORTSLib::_S_LEGEND_OBJECT* objects, long count);
    // The hosted control's size of its rows; nothing (the values stay) without one.
    void CalculateSize(int& width, int& height);
    // Left, top, right and bottom margin.
    void GetMargins(int& left, int& top, int& right, int& bottom) const;

    QFrame* Frame() const { return frame_; }
    platform::ui::ControlSite* ElementsSite() const { return site_; }
    VELGRAPHREPORTSLib::ILegendElements* Elements() const { return elements_.Get(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnInitDialog();

    QFrame* frame_ = nullptr;                  // owned by the dialog
    platform::ui::ControlSite* site_ = nullptr; // owned by the dialog
    platform::com::ComPtr<VELGRAPHREPORTSLib::ILegendElements> elements_;
};
