#include "reports/grid/src/CoBlankLogbookReport.h"

#include "reports/common/COrvControlModuleExt.h"
#include "reports/common/ContainerSatellite.h"
#include "reports/grid/src/GridResources.h"

#include "VelUtilities/GenErrors.h"
#include "VelUtilities/Registration.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/ComError.h"

#include <QWidget>

using namespace VELGRIDREPORTSLib;
namespace com = platform::com;

const com::InterfaceEntry* CoBlankLogbookReport::InterfaceMap()
{
    using com::Via;
    // The connection points are the hosting site's: its stock events and property notices.
    return com::InterfaceMapOf<CoBlankLogbookReport, Via<IDispatch, platform::ui::COleControl>, IWindowedControl,
                               IConnectionPointContainer, com::IPersistBag, IOrvReport, IOrvReportPrinted, ILocale>();
}

HRESULT CoBlankLogbookReport::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(com::ThisComModule(), kBlankLogbookScript, registering);
}

namespace {

// The control's own dispatch event interface: the stock events of its window.
constexpr IID DIID_BlankLogbookEvents = "{8D2B4F6E-1A37-4C95-B0E8-5F6A9C21D7B4}"_guid;

} // namespace

CoBlankLogbookReport::CoBlankLogbookReport() : COleControl(DIID_BlankLogbookEvents) {}

void CoBlankLogbookReport::RequireReady() const
{
    if (!ready_) throw com::ComError(E_RPT_NOT_READY, "the blank logbook has no window yet");
}

std::string CoBlankLogbookReport::GetName() const
{
    const char* name = model_.GetName();
    return name ? name : "";
}

void CoBlankLogbookReport::SetName(std::string name)
{
    RequireReady();
    model_.PutName(name.c_str());
}

void CoBlankLogbookReport::SetMetaPatient(com::ComPtr<IUnknown> patient)
{
    RequireReady();
    model_.PutMetaPatient(std::move(patient));
}

std::string CoBlankLogbookReport::GetTitle() const
{
    RequireReady();
    return model_.GetTitle().value_or(std::string());
}

std::string CoBlankLogbookReport::GetTitleAdornments() const
{
    RequireReady();
    return model_.GetTitleAdornments();
}

HRESULT CoBlankLogbookReport::GetTypeInfoCount(UINT* count) { return COleControl::GetTypeInfoCount(count); }

HRESULT CoBlankLogbookReport::GetTypeInfo(UINT index, LCID locale, ITypeInfo** info)
{
    return COleControl::GetTypeInfo(index, locale, info);
}

HRESULT CoBlankLogbookReport::GetIDsOfNames(REFIID iid, OLECHAR** names, UINT count, LCID locale, DISPID* ids)
{
    return COleControl::GetIDsOfNames(iid, names, count, locale, ids);
}

HRESULT CoBlankLogbookReport::Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argError)
{
    return COleControl::Invoke(id, iid, locale, flags, params, result, exception, argError);
}

HRESULT CoBlankLogbookReport::SetLocale(std::uint32_t locale)
{
    return ThisControlModule().Init(locale) ? S_OK : E_GEN_RESOURCE_LOAD_FAILED;
}

const com::DispatchTable& CoBlankLogbookReport::DispatchMap() const
{
    return ReportDispatchTable("VelGridReports");
}

std::unique_ptr<QWidget> CoBlankLogbookReport::MakeWidget(QWidget* parent)
{
    // The satellite of the container's language before anything is read from it.
    LoadContainerSatellite(*this, ThisControlModule());
    return COleControl::MakeWidget(parent);
}

void CoBlankLogbookReport::OnCreate()
{
    try {
        model_.Initialize();
        printed_.Initialize(Widget(), &model_);
        ready_ = true;
    } catch (const com::ComError& error) {
        LogError(error.Code(), "CoBlankLogbookReport window creation", nullptr);
    }
}
