/*
 * Passes a host's print calls to a list of printed blocks, with a model that supplies the name,
 * title and patient. MakeWidget loads the language strings, then OnCreate initialises the model
 * and ties the printed report to it; until then the calls that need the printed report's pages
 * return E_RPT_NOT_READY. A print job goes through PreparePrinting, BeginPrinting, Print for a
 * page and EndPrinting.
 */
#include "reports/screens/src/printed/CPrintedBlockReport.h"

#include "reports/common/COrvControlModuleExt.h"
#include "reports/common/ContainerSatellite.h"
#include "reports/screens/src/ScreenResources.h"

#include "VelUtilities/GenErrors.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/com/DispatchBinding.h"
#include "platform/print/CPrintInfo.h"
#include "platform/ui/AmbientSource.h"

#include <QWidget>

using namespace VELGRIDREPORTSLib;
namespace com = platform::com;
namespace gdi = platform::gdi;
namespace ui = platform::ui;

namespace {

// The print-only reports' own dispatch event interface (the stock events).
constexpr IID DIID_PrintedBlockReportEvents = "{2F6A9C41-7B3E-4D58-9E12-C4A07B5D8E63}"_guid;

// A copy of `info` whose texts the copy owns.
VELOTHERREPORTSLib::_S_PATIENT_INFO* CopyOf(const VELOTHERREPORTSLib::_S_PATIENT_INFO& info)
{
    // The plain copy first shares the caller's texts; the loop then replaces each listed pointer
    // with a new string. SysStringLen keeps the full length, embedded nulls included, and a null
    // text stays null.
    auto* copy = new VELOTHERREPORTSLib::_S_PATIENT_INFO(info);
    for (BSTR* text : {&copy->pszPatientID, &copy->pszFirstName, &copy->pszLastName, &copy->pszMiddleInitial,
                       &copy->pszAddrLine1, &copy->pszAddrLine2, &copy->pszCity, &copy->pszStateOrProv,
                       &copy->pszCountry, &copy->pszPostalCode, &copy->pszPhone})
        *text = *text ? SysAllocStringLen(*text, SysStringLen(*text)) : nullptr;
    return copy;
}

} // namespace

// The model is declared before the printed report and so outlives it, which matters because
// OnCreate gives the printed report a pointer to the model.
CPrintedBlockReport::CPrintedBlockReport(std::uint32_t nameId, std::unique_ptr<CRptPrintedBlockList> printed)
    : COleControl(DIID_PrintedBlockReportEvents), model_(nameId), printed_(std::move(printed))
{
}

std::string CPrintedBlockReport::GetName() const
{
    const char* name = model_.GetName();
    return name ? name : "";
}

void CPrintedBlockReport::SetName(std::string name) { model_.PutName(name.c_str()); }

void CPrintedBlockReport::SetMetaPatient(com::ComPtr<IUnknown> patient) { model_.PutMetaPatient(std::move(patient)); }

std::unique_ptr<QWidget> CPrintedBlockReport::MakeWidget(QWidget* parent)
{
    // Must come before the window: OnCreate reads the report's name from these strings.
    LoadContainerSatellite(*this, ThisControlModule());
    return COleControl::MakeWidget(parent);
}

void CPrintedBlockReport::OnCreate()
{
    try {
        // This reads the name from the module strings and so replaces one given earlier through
        // SetName.
        model_.InitializeReport();
        printed_->Initialize(&model_);
    } catch (const com::ComError& error) {
        LogError(error.Code(), "_com_error in CPrintedBlockReport::OnCreate", nullptr);
    }
    ready_ = true;
}

HRESULT CPrintedBlockReport::BeginPrinting(std::intptr_t dc, std::intptr_t printInfo)
{
    if (!ready_) return E_RPT_NOT_READY;
    return Guarded([&] {
        // The host passes both pointers as integers; they must have been made from exactly these
        // types.
        return HRESULT(printed_->BeginPrinting(reinterpret_cast<gdi::CDC*>(dc),
                                               reinterpret_cast<platform::print::CPrintInfo*>(printInfo)));
    });
}

HRESULT CPrintedBlockReport::EndPrinting(std::intptr_t dc, std::intptr_t printInfo)
{
    if (!ready_) return E_RPT_NOT_READY;
    return Guarded([&] {
        return HRESULT(printed_->EndPrinting(reinterpret_cast<gdi::CDC*>(dc),
                                             reinterpret_cast<platform::print::CPrintInfo*>(printInfo)));
    });
}

HRESULT CPrintedBlockReport::PreparePrinting(std::int32_t* continuePrinting, std::intptr_t printInfo)
{
    if (!continuePrinting) return E_POINTER;
    *continuePrinting = 1;
    if (!ready_) return E_RPT_NOT_READY;
    return Guarded([&] {
        // A local flag takes the answer, so if the call throws, the host still sees the 1 written
        // above.
        int go = 1;
        const long result = printed_->PreparePrinting(&go, reinterpret_cast<platform::print::CPrintInfo*>(printInfo));
        *continuePrinting = go;
        return HRESULT(result);
    });
}

HRESULT CPrintedBlockReport::Print(std::intptr_t dc, std::intptr_t printInfo)
{
    if (!ready_) return E_RPT_NOT_READY;
    return Guarded([&] {
        return HRESULT(printed_->PrintPage(reinterpret_cast<gdi::CDC*>(dc),
                                           reinterpret_cast<platform::print::CPrintInfo*>(printInfo)));
    });
}

HRESULT CPrintedBlockReport::PrepareDC(std::intptr_t, std::intptr_t) { return S_OK; }

HRESULT CPrintedBlockReport::OverridePatientInfo(VELOTHERREPORTSLib::_S_PATIENT_INFO* info)
{
    if (!info) return E_POINTER;
    return Guarded([&] {
        // Deleting the copy at the end of the scope frees only the structure, not the texts in it.
        std::unique_ptr<VELOTHERREPORTSLib::_S_PATIENT_INFO> copy(CopyOf(*info));
        printed_->SetPatientInfo(copy.get()); // the report takes the copy's texts
        return S_OK;
    });
}

HRESULT CPrintedBlockReport::SetLocale(std::uint32_t locale)
{
    if (!ThisControlModule().Init(locale)) return E_GEN_RESOURCE_LOAD_FAILED;
    return Guarded([&] {
        // Reads the name again in the module's language, which also overwrites one set by SetName.
        model_.InitializeLocaleStrings();
        return S_OK;
    });
}

const com::DispatchTable& CPrintedBlockReport::DispatchMap() const { return ReportDispatchTable("VelOtherReports"); }
