/*
 * Connects a host container to one model and its two renderers, on screen and printed. Setup runs
 * through OnInitDialog, which initializes the model first and then hands its address to both
 * renderers, so they read the same data. Two flags gate the calls: screenReady_ follows the
 * dialog's life, while reportReady_ can be set earlier by SetLocale and stays set after the dialog
 * is gone. Changes to patient, range or hints go into the model first, and the grid is redrawn
 * afterwards if it exists.
 */
#include "reports/grid/src/CoReportLogbook.h"

#include "reports/common/COrvControlModuleExt.h"
#include "reports/grid/src/GridResources.h"

#include "VelUtilities/GenErrors.h"
#include "VelUtilities/Registration.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/ComError.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/GdiHandleNumbers.h"
#include "platform/ui/WindowHandles.h"

#include <QWidget>

using namespace VELGRIDREPORTSLib;
namespace com = platform::com;
namespace gdi = platform::gdi;
namespace ui = platform::ui;

namespace {

// The screen's own dispatch event interface: the stock events of its window.
constexpr IID DIID_ReportLogbookEvents = "{3C8E51A7-6B0D-4E2F-A915-7D40C2B86E13}"_guid;

// The patient changes that alter what the logbook shows.
constexpr std::uint32_t kRebuildingChanges = 0x44019;

// The dispatch id of PutDateRange, notified with the title's adornments when the range changes.
constexpr DISPID kDateRangeProperty = 10;

// Tests readiness before `body` looks at its arguments, so a null pointer passed too early yields
// E_RPT_NOT_READY and not E_POINTER.
template <class F>
HRESULT WhenReady(bool ready, F body)
{
    if (!ready) return E_RPT_NOT_READY;
    return body();
}

} // namespace

// IDispatch is inherited along several bases, so the conversion needs a named path; Via picks the
// one through COleControl.
const com::InterfaceEntry* CoReportLogbook::InterfaceMap()
{
    using com::Via;
    return com::InterfaceMapOf<CoReportLogbook, Via<IDispatch, ui::COleControl>, IWindowedControl,
                               IConnectionPointContainer, com::IPersistBag, ISpecifyPropertyPages, IOrvReport,
                               IOrvReportOnScreen, IOrvReportPrinted, IOrvReportSettings, ILocale>();
}

HRESULT CoReportLogbook::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(com::ThisComModule(), kLogbookScript, registering);
}

CoReportLogbook::CoReportLogbook()
    : COrvCompositeControl(DIID_ReportLogbookEvents, kLogbookTemplate, ThisControlModule()),
      ui_(nullptr, 0, HF_APPLICATION), reportEvents_(static_cast<IConnectionPointContainer*>(this), IOrvReportEvents::Iid)
{
}

// The report event point belongs to this class, not the base, so its sinks are disconnected here
// before the base's own release runs.
void CoReportLogbook::FinalRelease()
{
    reportEvents_.UnadviseAll();
    COleControl::FinalRelease();
}

// The typed members have no HRESULT to return, so they signal the early call by throwing; the
// interface methods use WhenReady instead.
void CoReportLogbook::RequireReportReady() const
{
    if (!reportReady_) throw com::ComError(E_RPT_NOT_READY, "the logbook is not ready");
}

std::string CoReportLogbook::GetName() const
{
    const char* name = model_.GetName();
    // Building a std::string from a null pointer is undefined, so a missing name becomes an empty
    // one.
    return name ? name : "";
}

void CoReportLogbook::SetName(std::string name)
{
    RequireReportReady();
    model_.PutName(name.c_str());
}

void CoReportLogbook::SetMetaPatient(com::ComPtr<IUnknown> patient)
{
    RequireReportReady();
    model_.PutMetaPatient(std::move(patient));
    // After SetLocale alone there is no grid yet; the patient then just stays in the model.
    if (screenReady_) onScreen_.Update(nullptr);
}

std::string CoReportLogbook::GetTitle() const
{
    RequireReportReady();
    return model_.GetTitle().value_or(std::string());
}

std::string CoReportLogbook::GetTitleAdornments() const
{
    RequireReportReady();
    return model_.GetTitleAdornments();
}

HRESULT CoReportLogbook::GetTypeInfoCount(UINT* count) { return COleControl::GetTypeInfoCount(count); }

HRESULT CoReportLogbook::GetTypeInfo(UINT index, LCID locale, ITypeInfo** info)
{
    return COleControl::GetTypeInfo(index, locale, info);
}

HRESULT CoReportLogbook::GetIDsOfNames(REFIID iid, OLECHAR** names, UINT count, LCID locale, DISPID* ids)
{
    return COleControl::GetIDsOfNames(iid, names, count, locale, ids);
}

HRESULT CoReportLogbook::Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                                EXCEPINFO* exception, UINT* argError)
{
    return COleControl::Invoke(id, iid, locale, flags, params, result, exception, argError);
}

HRESULT CoReportLogbook::EnumConnectionPoints(IEnumConnectionPoints** points)
{
    return EnumConnectionPointsWith(DIID_ReportLogbookEvents, reportEvents_, points);
}

HRESULT CoReportLogbook::FindConnectionPoint(REFIID iid, IConnectionPoint** point)
{
    // Only the report events are answered here; every other id, the control's own event interface
    // included, goes to the base.
    if (iid == IOrvReportEvents::Iid) return com::FindConnectionPointIn({&reportEvents_}, iid, point);
    return COleControl::FindConnectionPoint(iid, point);
}

HRESULT CoReportLogbook::CommandEnabled(_E_REPORT_COMMAND, std::int32_t* enabled)
{
    return WhenReady(screenReady_, [&] {
        if (!enabled) return E_POINTER;
        *enabled = 0;
        return S_OK;
    });
}

HRESULT CoReportLogbook::CommandSupported(_E_REPORT_COMMAND command, std::int32_t* supported)
{
    return WhenReady(screenReady_, [&] {
        if (!supported) return E_POINTER;
        *supported = onScreen_.CommandSupported(command) ? 1 : 0;
        return S_OK;
    });
}

// Reports an empty legend: both outputs are cleared, so the caller has nothing to walk or free.
HRESULT CoReportLogbook::GetLegendElements(_S_LEGEND_OBJECT** elements, std::int16_t* count)
{
    return WhenReady(screenReady_, [&] {
        if (!elements || !count) return E_POINTER;
        *elements = nullptr;
        *count = 0;
        return S_OK;
    });
}

HRESULT CoReportLogbook::GetReportLegendPages(tagCAUUID* pages)
{
    return WhenReady(screenReady_, [&] { return NoPages(pages); });
}

HRESULT CoReportLogbook::GetReportSettingsPages(tagCAUUID* pages)
{
    return WhenReady(screenReady_, [&] {
        if (!pages) return E_POINTER;
        return Guarded([&] {
            onScreen_.GetSettingsPages(pages);
            return S_OK;
        });
    });
}

HRESULT CoReportLogbook::SendCommand(_E_REPORT_COMMAND command)
{
    return WhenReady(screenReady_, [&] {
        return Guarded([&] {
            // Help is tested first, so it works without asking the on-screen part. A command that
            // part does not support is ignored and still returns S_OK.
            if (command == RC_HELP)
                ui_.DisplayHelp(Widget(), kLogbookHelpContext);
            else if (onScreen_.CommandSupported(command))
                onScreen_.SendCommand(command);
            return S_OK;
        });
    });
}

// The model must be refreshed before the grid redraws from it. Neither call checks readiness;
// Update has done so before coming here.
void CoReportLogbook::Rebuild()
{
    model_.Refresh();
    onScreen_.Update(nullptr);
}

HRESULT CoReportLogbook::Update(_S_REPORT_HINT* hint)
{
    return WhenReady(screenReady_, [&] {
        return Guarded([&] {
            // With displayUnitsChanged 0, a metaPatientChanges of 0x10 shares a bit with 0x44019
            // and rebuilds, while 0x2 shares none and leaves the grid alone. Both fields zero
            // count as plain, the same as a null hint.
            const bool plain = !hint || (hint->displayUnitsChanged == 0 && hint->metaPatientChanges == 0);
            if (plain || hint->displayUnitsChanged == 1 || (hint->metaPatientChanges & kRebuildingChanges)) Rebuild();
            return S_OK;
        });
    });
}

HRESULT CoReportLogbook::get_DateRangeList(_E_DATE_RANGE** ranges, std::int16_t* count)
{
    return WhenReady(reportReady_, [&] {
        if (!ranges || !count) return E_POINTER;
        return Guarded([&] {
            short n = 0;
            // The count goes through a local, so *count is written only once the model call has
            // returned without throwing.
            model_.GetDateRangeList(ranges, &n);
            *count = n;
            return S_OK;
        });
    });
}

// The settings below are not offered; their output arguments are left untouched.
HRESULT CoReportLogbook::get_ShownMeasLevel(_E_SETTINGS_DATA_TYPE*) { return E_NOTIMPL; }
HRESULT CoReportLogbook::put_ShownMeasLevel(_E_SETTINGS_DATA_TYPE) { return E_NOTIMPL; }
HRESULT CoReportLogbook::get_DateRangeSubset(_E_DATE_RANGE*) { return E_NOTIMPL; }
HRESULT CoReportLogbook::put_DateRangeSubset(_E_DATE_RANGE) { return E_NOTIMPL; }
HRESULT CoReportLogbook::get_Compare(_E_COMPARE_TYPE*) { return E_NOTIMPL; }
HRESULT CoReportLogbook::put_Compare(_E_COMPARE_TYPE) { return E_NOTIMPL; }

// Has no readiness gate: the selected range can be read before a locale or dialog exists.
HRESULT CoReportLogbook::GetDateRange(_E_DATE_RANGE* range, DATE* start, DATE* end)
{
    if (!range || !start || !end) return E_POINTER;
    return Guarded([&] {
        // The qualified name calls the base's version directly, whatever the model class declares
        // under the same name.
        model_.CTimeRangeSelection::GetDateRange(*range, *start, *end);
        return S_OK;
    });
}

HRESULT CoReportLogbook::PutDateRange(_E_DATE_RANGE range, DATE start, DATE end)
{
    return WhenReady(reportReady_, [&] {
        // Checked before the model is touched, so a refused range causes no notification and no
        // redraw.
        if (range != DATERANGE_PAST_7_DAYS && range != DATERANGE_PAST_14_DAYS && range != DATERANGE_PAST_30_DAYS &&
            range != DATERANGE_RANGE)
            return E_INVALIDARG;
        return Guarded([&] {
            model_.PutDateRange(range, start, end);
            BoundPropertyChanged(kDateRangeProperty);
            // The adornments show the range's dates, so they change along with it.
            BoundPropertyChanged(OrvReportDisp::TitleAdornments);
            // The range may be set before the dialog exists or without a patient; the model keeps
            // it and nothing is drawn.
            if (screenReady_ && model_.HasPatient()) onScreen_.Update(nullptr);
            return S_OK;
        });
    });
}

HRESULT CoReportLogbook::SetLocale(std::uint32_t locale)
{
    // On failure reportReady_ keeps its earlier value, so a report that was already ready stays
    // so.
    if (!Module().Init(locale)) return E_GEN_RESOURCE_LOAD_FAILED;
    return Guarded([&] {
        model_.InitializeLocale();
        reportReady_ = true;
        return S_OK;
    });
}

const com::DispatchTable& CoReportLogbook::DispatchMap() const { return ReportDispatchTable("VelGridReports"); }

// Returns false and leaves both palettes as they were when the host offers no palette or its value
// does not convert to a 32-bit integer. OnInitDialog ignores the result, so the palette is
// optional.
bool CoReportLogbook::ReadAmbientPalette()
{
    com::Variant ambient, number;
    if (!GetAmbientProperty(ui::DISPID_AMBIENT_PALETTE, ambient) || FAILED(com::CoerceTo(VT_I4, ambient, number)))
        return false;
    const gdi::HPALETTE palette = ui::PaletteFromNumber(static_cast<std::uint32_t>(number.lVal));
    ui_.SetPalette(palette);
    onScreen_.SetPalette(palette);
    return true;
}

void CoReportLogbook::OnInitDialog()
{
    ReadAmbientPalette();
    ui_.SetLocale(Module().GetLocale());
    model_.Initialize();
    // Both renderers keep working from model_, so it has to be initialized before this point.
    onScreen_.Initialize(ui::WindowHandle(Widget()), &model_);
    printed_.Initialize(Widget(), &model_);
    screenReady_ = true;
    reportReady_ = true;
    // OnSize ignores sizes that arrive before screenReady_ is set, so the first layout is done
    // here from the widget's current size.
    onScreen_.LayoutReport(gdi::CSize(Widget()->width(), Widget()->height()));
}

void CoReportLogbook::OnSize(int cx, int cy)
{
    if (screenReady_) onScreen_.LayoutReport(gdi::CSize(cx, cy));
}

// Uninitialize runs only if OnInitDialog completed the setup. Clearing the flag also stops
// printing, since IsPrintReady reads it; the members gated by reportReady_ go on answering.
void CoReportLogbook::OnDestroy()
{
    if (screenReady_) onScreen_.Uninitialize();
    screenReady_ = false;
}

void CoReportLogbook::OnAmbientChanged(DISPID id)
{
    if (id == ui::DISPID_AMBIENT_PALETTE) ReadAmbientPalette();
}
