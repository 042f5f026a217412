/*
 * Hosts a legend elements dialog on a property page and sizes the page to fit it. OnInitDialog
 * creates the legend and connects to the report; Reload then hands it the report's elements, and
 * Resize measures the result for GetPageInfo to use. A change notice repeats the last two steps in
 * the same order, since the size depends on the entries.
 */
#include "reports/graph/src/CoLegend.h"

#include "reports/graph/src/GraphResources.h"

#include "VelUtilities/Registration.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/ComError.h"
#include "platform/com/ComModule.h"

#include <QWidget>

using namespace VELGRIDREPORTSLib;
namespace com = platform::com;

namespace {

// The legend tells of its changes under this property.
constexpr DISPID kLegendChanged = 16;

} // namespace

HRESULT CoLegend::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(com::ThisComModule(), kLegendScript, registering);
}

CoLegend::CoLegend() : ICompositePropertyPageImpl(kLegendPageTemplate, {}) { m_titleId = kLegendPageTitle; }

CoLegend::~CoLegend() = default;

HRESULT CoLegend::GetPageInfo(PROPPAGEINFO* info)
{
    const HRESULT hr = ICompositePropertyPageImpl::GetPageInfo(info);
    if (FAILED(hr)) return hr;
    const bool sized = width_ > 0 && height_ > 0;
    // With a 120 x 60 legend and margins of 5 all round, the page is 140 x 80. The legend is then
    // placed at 5, 5 with a size of 130 x 70, which leaves 5 free at the right and below.
    info->size = sized ? platform::gdi::SIZE{width_ + 2 * leftMargin_ + 2 * rightMargin_,
                                             height_ + 2 * topMargin_ + 2 * bottomMargin_}
                       : platform::gdi::SIZE{0, 0};
    if (width_ > 0 && legend_) {
        legend_->setGeometry(leftMargin_, topMargin_, width_ + 2 * leftMargin_, height_ + 2 * topMargin_);
        legend_->show();
    }
    // Resize turned the page dirty only to make the frame ask for the size; that has now been
    // answered.
    SetDirty(false);
    return S_OK;
}

void CoLegend::OnInitDialog()
{
    try {
        legend_ = std::make_unique<CDlgLegendElements>();
        legend_->GetMargins(leftMargin_, topMargin_, rightMargin_, bottomMargin_);
        legend_->Create(Dialog(), CDlgLegendElements::IDD);
        Connect();
        Reload();
        Resize();
    } catch (const com::ComError& e) {
        // The page stays as far as it came.
        LogError(e.Code(), (std::string("_com_error in legend page initialisation: ") + e.what()).c_str(), nullptr);
    }
}

void CoLegend::OnDestroyDialog()
{
    // Disconnecting comes first, so that notices stop before the legend they would update is
    // destroyed.
    Disconnect();
    legend_.reset();
}

void CoLegend::OnNotify(unsigned id, unsigned code)
{
    if (id == CDlgLegendElements::IDD && code == CDlgOrvContained::NOTIFY_HELP) AskForHelp();
}

void CoLegend::OnObjectChanged(DISPID dispid)
{
    // The legend exists only between OnInitDialog and OnDestroyDialog, and Reload and Resize use
    // it unchecked on this path.
    if (dispid != kLegendChanged || !legend_) return;
    Reload();
    Resize();
}

void CoLegend::Reload()
{
    // Only the first object is read. Without objects the legend keeps the entries it has.
    if (!Objects().empty()) {
        com::ComPtr<IOrvReportOnScreen> report;
        com::CheckHr(Objects().front()->QueryInterface(IOrvReportOnScreen::Iid, report.ReleaseAndGetVoidAddress()),
                     "the legend's object is no report");
        _S_LEGEND_OBJECT* objects = nullptr;
        std::int16_t count = 0;
        com::CheckHr(report->GetLegendElements(&objects, &count), "the report gives no legend");
        count_ = count;
        legend_->SetEntries(objects, count);
        // The report allocates the array and the caller frees it, which must wait until SetEntries
        // has read it.
        CoTaskMemFree(objects);
    }
    if (Dialog()) Dialog()->update();
}

void CoLegend::Resize()
{
    legend_->CalculateSize(width_, height_);
    SetDirty(true);
}
