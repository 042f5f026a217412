/*
 * Builds the legend page in one pass: Create makes the window, the frame and the site, and
 * OnInitDialog then puts the control into the site and keeps its interface. Until that interface
 * is held, SetEntries and CalculateSize do nothing, so Create has to come first.
 */
#include "reports/graph/src/CDlgLegendElements.h"

#include "reports/common/COrvControlModuleExt.h"

#include "VelUtilities/COrvScheme.h"
#include "platform/com/ComError.h"
#include "platform/ui/ControlSite.h"

#include <QFrame>
#include <QResizeEvent>

#include <algorithm>

namespace com = platform::com;

CDlgLegendElements::CDlgLegendElements()
    : CDlgOrvContained(COrvScheme::GetPalette(), ThisControlModule().GetLocale(), IDD, nullptr)
{}

CDlgLegendElements::~CDlgLegendElements() = default;

void CDlgLegendElements::Create(QWidget* parent, unsigned id)
{
    if (!CDlgOrvContained::Create(parent, IDD, id)) throw com::ComError(E_UNEXPECTED, "the legend has no page to lie in");
    frame_ = new QFrame(this);
    frame_->setObjectName(QString::number(IDC_FRAME));
    frame_->setFrameShape(QFrame::Box);
    frame_->setGeometry(0, 0, width(), height());
    frame_->show();
    site_ = new platform::ui::ControlSite(this, IDC_LEGEND_ELEMENTS);
    site_->setObjectName(QString::number(IDC_LEGEND_ELEMENTS));
    // The site is made after the frame and so lies above it. A width of 200 leaves 200 - 28 = 172
    // pixels; below 28 the maximum keeps the size at 0 instead of negative.
    site_->setGeometry(kMargin, kMargin, std::max(0, width() - 2 * kMargin), std::max(0, height() - 2 * kMargin));
    site_->show();
    OnInitDialog();
}

void CDlgLegendElements::OnInitDialog()
{
    com::CheckHr(site_->Create(VELGRAPHREPORTSLib::CLSID_CoLegendElements), "the legend elements cannot be made");
    com::CheckHr(site_->Control()->QueryInterface(VELGRAPHREPORTSLib::ILegendElements::Iid,
                                                  elements_.ReleaseAndGetVoidAddress()),
                 "the legend elements answer no ILegendElements");
    // The palette is handed over before any rows can arrive, because SetEntries needs elements_
    // too.
    elements_->SetPalette(COrvScheme::GetPalette());
}

void CDlgLegendElements::SetEntries(VELGRIDREPORTSLib::_S_LEGEND_OBJECT* objects, long count)
{
    if (elements_) elements_->SetEntryArray(objects, count);
}

void CDlgLegendElements::CalculateSize(int& width, int& height)
{
    if (elements_) elements_->CalculateSize(&width, &height);
}

void CDlgLegendElements::GetMargins(int& left, int& top, int& right, int& bottom) const
{
    left = top = right = bottom = kMargin;
}

void CDlgLegendElements::resizeEvent(QResizeEvent* event)
{
    CDlgOrvContained::resizeEvent(event);
    const QSize size = event->size();
    // A resize can come before Create has made the children, hence both null checks.
    if (frame_) frame_->resize(size);
    if (site_) site_->resize(std::max(0, size.width() - 2 * kMargin), std::max(0, size.height() - 2 * kMargin));
}
