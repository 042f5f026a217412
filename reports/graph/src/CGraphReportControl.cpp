/*
 * Hosts a graph report's window and routes the contract's calls to the model for settings, to the
 * on-screen part for chart and legend, and to the printed part for print jobs. MakeWidget loads
 * the language and attaches a size watcher; OnCreate reads the palette, then sets up the model,
 * the on-screen part, the statistics tables and the printed part in that order. Once all of this
 * has succeeded created_ is set, and later resizes lay the report out. Setters change the model
 * first and raise property notices afterwards, so a sink that reads back finds the new state.
 */
#include "reports/graph/src/CGraphReportControl.h"

#include "reports/common/COrvControlModuleExt.h"
#include "reports/common/ContainerSatellite.h"

#include "VelUtilities/COrvScheme.h"
#include "VelUtilities/GenErrors.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/print/CPrintInfo.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/GdiHandleNumbers.h"
#include "platform/ui/WindowHandles.h"

#include <QEvent>
#include <QResizeEvent>
#include <QWidget>

using namespace VELGRIDREPORTSLib;
namespace com = platform::com;
namespace gdi = platform::gdi;
namespace ui = platform::ui;

namespace {

// The patient changes that alter what a graph report shows.
constexpr std::uint32_t kRebuildingChanges = 0x19 | 0x64000;

// Pixels to HIMETRIC at the screen's 96 dots per inch.
ULONG ToHimetric(int pixels) { return static_cast<ULONG>(pixels < 0 ? 0 : pixels * 2540 / 96); }

} // namespace

// Lays the report out again whenever the window's size changes.
class CGraphReportControl::SizeWatch : public QObject {
public:
    // The window is the watcher's QObject parent and deletes it. The control is held by plain
    // reference, so it has to outlive the window's events.
    SizeWatch(CGraphReportControl& control, QWidget* window) : QObject(window), control_(control)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            const QSize size = static_cast<QResizeEvent*>(event)->size();
            // The extent follows the window even before the parts exist: 960 pixels become 960 *
            // 2540 / 96 = 25400.
            control_.extentCx_ = ToHimetric(size.width());
            control_.extentCy_ = ToHimetric(size.height());
            // Before created_ is set, chart or tables may still be missing; OnCreate does the
            // first layout itself with the size the window has by then.
            if (control_.created_) control_.onScreen_.LayoutReport(gdi::CSize{size.width(), size.height()});
        }
        // The base filter answers false, so the window still handles the event itself.
        return QObject::eventFilter(watched, event);
    }

private:
    CGraphReportControl& control_;
};

CGraphReportControl::CGraphReportControl(std::unique_ptr<CReportCommonGraph> model,
                                         std::unique_ptr<CReportChart> printed,
                                         std::unique_ptr<CReportOnScreenGraph> onScreen)
    : COleControl(IOrvReportEvents::Iid),
      model_(std::move(model)),
      onScreenPart_(std::move(onScreen)),
      onScreen_(*onScreenPart_),
      printed_(std::move(printed)),
      ui_(nullptr, 0, HF_APPLICATION)
{
}

CGraphReportControl::~CGraphReportControl() = default;

std::string CGraphReportControl::GetName() const
{
    // A null name becomes an empty string, since std::string must not be built from a null
    // pointer.
    const char* name = model_->GetName();
    return name ? name : "";
}

void CGraphReportControl::SetName(std::string name) { model_->PutName(name.c_str()); }

void CGraphReportControl::SetMetaPatient(com::ComPtr<IUnknown> patient) { model_->PutMetaPatient(std::move(patient)); }

HRESULT CGraphReportControl::GetTypeInfoCount(UINT* count) { return COleControl::GetTypeInfoCount(count); }

HRESULT CGraphReportControl::GetTypeInfo(UINT index, LCID locale, ITypeInfo** info)
{
    return COleControl::GetTypeInfo(index, locale, info);
}

HRESULT CGraphReportControl::GetIDsOfNames(REFIID iid, OLECHAR** names, UINT count, LCID locale, DISPID* ids)
{
    return COleControl::GetIDsOfNames(iid, names, count, locale, ids);
}

HRESULT CGraphReportControl::Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                    VARIANT* result, EXCEPINFO* exception, UINT* argError)
{
    return COleControl::Invoke(id, iid, locale, flags, params, result, exception, argError);
}

HRESULT CGraphReportControl::CommandEnabled(_E_REPORT_COMMAND command, std::int32_t* enabled)
{
    if (!enabled) return E_POINTER;
    *enabled = onScreen_.CommandEnabled(command) ? 1 : 0;
    return S_OK;
}

HRESULT CGraphReportControl::CommandSupported(_E_REPORT_COMMAND command, std::int32_t* supported)
{
    if (!supported) return E_POINTER;
    *supported = onScreen_.CommandSupported(command) ? 1 : 0;
    return S_OK;
}

HRESULT CGraphReportControl::GetLegendElements(_S_LEGEND_OBJECT** elements, std::int16_t* count)
{
    if (!elements || !count) return E_POINTER;
    return Guarded([&] {
        onScreen_.GetLegendElements(elements, count);
        return S_OK;
    });
}

HRESULT CGraphReportControl::GetReportLegendPages(tagCAUUID* pages)
{
    return OnePage(VELGRAPHREPORTSLib::CLSID_CoLegend, pages);
}

HRESULT CGraphReportControl::GetReportSettingsPages(tagCAUUID* pages)
{
    // SettingsPage is null unless the derived report overrides it; NoPages then answers in place
    // of OnePage.
    const CLSID* page = SettingsPage();
    return page ? OnePage(*page, pages) : NoPages(pages);
}

HRESULT CGraphReportControl::SendCommand(_E_REPORT_COMMAND command)
{
    return Guarded([&] {
        // Help is handled here because it needs the window and the model's help topic; the
        // on-screen part is not sent this command.
        if (command == RC_HELP)
            ui_.DisplayHelp(Widget(), model_->Kind().helpContext);
        else
            onScreen_.SendCommand(command);
        return S_OK;
    });
}

// The legend notice follows the update, so a sink that fetches the legend in response gets the
// rebuilt one.
void CGraphReportControl::Rebuild(_S_REPORT_HINT* hint)
{
    onScreen_.Update(hint);
    BoundPropertyChanged(16);
}

HRESULT CGraphReportControl::Update(_S_REPORT_HINT* hint)
{
    return Guarded([&] {
        // A hint with both fields zero names no particular change and counts as full. A hint with
        // only patient change 0x2 is not full, and 0x2 shares no bit with the mask 0x64019, so
        // nothing is rebuilt; 0x8 is in the mask and does rebuild.
        const bool full = !hint || (hint->displayUnitsChanged == 0 && hint->metaPatientChanges == 0);
        if (full || hint->displayUnitsChanged == 1 || (hint->metaPatientChanges & kRebuildingChanges)) Rebuild(hint);
        return S_OK;
    });
}

HRESULT CGraphReportControl::get_DateRangeList(_E_DATE_RANGE** ranges, std::int16_t* count)
{
    if (!ranges || !count) return E_POINTER;
    return Guarded([&] {
        // The model fills a local first, so the caller's count is written only once the list has
        // been obtained.
        short n = 0;
        model_->GetDateRangeList(ranges, &n);
        *count = n;
        return S_OK;
    });
}

HRESULT CGraphReportControl::get_ShownMeasLevel(_E_SETTINGS_DATA_TYPE* level)
{
    if (!level) return E_POINTER;
    // The null check comes before the support check here, so a null pointer gives E_POINTER even
    // on a report without this setting.
    if (!model_->Kind().shownMeasLevel) return E_NOTIMPL;
    *level = model_->GetShownMeasLevel();
    return S_OK;
}

HRESULT CGraphReportControl::put_ShownMeasLevel(_E_SETTINGS_DATA_TYPE level)
{
    if (!model_->Kind().shownMeasLevel) return E_NOTIMPL;
    if (level != SDT_INDIVIDUAL && level != SDT_RANGE) return E_INVALIDARG;
    return Guarded([&] {
        // Compared before the model is written; afterwards the two values would agree and the
        // legend notice would be lost.
        const bool changed = level != model_->GetShownMeasLevel();
        model_->PutShownMeasLevel(level);
        // Individual values and ranges draw different legend elements.
        if (changed) BoundPropertyChanged(16);
        return S_OK;
    });
}

HRESULT CGraphReportControl::get_DateRangeSubset(_E_DATE_RANGE* subset)
{
    // Support is checked first here, unlike in get_ShownMeasLevel and get_Compare: a null pointer
    // on a report without a day filter gives E_NOTIMPL.
    if (!model_->Kind().dateRangeSubset) return E_NOTIMPL;
    if (!subset) return E_POINTER;
    *subset = model_->GetDayFilter();
    return S_OK;
}

HRESULT CGraphReportControl::put_DateRangeSubset(_E_DATE_RANGE subset)
{
    if (!model_->Kind().dateRangeSubset) return E_NOTIMPL;
    return Guarded([&] {
        model_->PutDayFilter(subset);
        // Also when nothing changed: the title's adornment, then the legend.
        BoundPropertyChanged(OrvReportDisp::TitleAdornments);
        BoundPropertyChanged(16);
        return S_OK;
    });
}

HRESULT CGraphReportControl::get_Compare(_E_COMPARE_TYPE* compare)
{
    if (!compare) return E_POINTER;
    if (!model_->Kind().compare) return E_NOTIMPL;
    *compare = model_->GetCompare();
    return S_OK;
}

HRESULT CGraphReportControl::put_Compare(_E_COMPARE_TYPE compare)
{
    if (!model_->Kind().compare) return E_NOTIMPL;
    return Guarded([&] {
        model_->PutCompare(compare);
        // Also when nothing changed, where the adornments name the comparison.
        if (model_->Kind().adornmentNamesCompare) BoundPropertyChanged(OrvReportDisp::TitleAdornments);
        return S_OK;
    });
}

HRESULT CGraphReportControl::GetDateRange(_E_DATE_RANGE* range, DATE* start, DATE* end)
{
    if (!range || !start || !end) return E_POINTER;
    return Guarded([&] {
        // The qualified name calls the CTimeRangeSelection member directly, past any override or
        // hiding overload in the model.
        model_->CTimeRangeSelection::GetDateRange(*range, *start, *end);
        return S_OK;
    });
}

HRESULT CGraphReportControl::PutDateRange(_E_DATE_RANGE range, DATE start, DATE end)
{
    // Tested before the model is touched, so a refused range raises no notice either.
    const auto& offered = model_->Kind().ranges;
    if (std::find(offered.begin(), offered.end(), range) == offered.end()) return E_INVALIDARG;
    return Guarded([&] {
        model_->PutDateRange(range, start, end);
        // Both notices go out for every accepted range, even the one already set. The legend comes
        // first here, while put_DateRangeSubset sends the title adornments first.
        BoundPropertyChanged(16);
        BoundPropertyChanged(OrvReportDisp::TitleAdornments);
        return S_OK;
    });
}

namespace {

// The contract carries pointers as integers, so the value must come from a CDC pointer of this
// same process; the cast checks nothing.
gdi::CDC* DeviceContext(std::intptr_t dc) { return reinterpret_cast<gdi::CDC*>(dc); }
platform::print::CPrintInfo* PrintInfo(std::intptr_t info) { return reinterpret_cast<platform::print::CPrintInfo*>(info); }

} // namespace

HRESULT CGraphReportControl::BeginPrinting(std::intptr_t dc, std::intptr_t printInfo)
{
    return Guarded([&] { return HRESULT(printed_->BeginPrinting(DeviceContext(dc), PrintInfo(printInfo))); });
}

HRESULT CGraphReportControl::EndPrinting(std::intptr_t dc, std::intptr_t printInfo)
{
    return Guarded([&] { return HRESULT(printed_->EndPrinting(DeviceContext(dc), PrintInfo(printInfo))); });
}

HRESULT CGraphReportControl::PreparePrinting(std::int32_t* continuePrinting, std::intptr_t printInfo)
{
    if (!continuePrinting) return E_POINTER;
    *continuePrinting = 1;
    return Guarded([&] {
        // The caller's flag is already 1 at this point. It is replaced only when the printed part
        // returns, so an exception from it leaves the job marked to continue.
        int go = 1;
        const long result = printed_->PreparePrinting(&go, PrintInfo(printInfo));
        *continuePrinting = go;
        return HRESULT(result);
    });
}

HRESULT CGraphReportControl::Print(std::intptr_t dc, std::intptr_t printInfo)
{
    return Guarded([&] { return HRESULT(printed_->PrintPage(DeviceContext(dc), PrintInfo(printInfo))); });
}

HRESULT CGraphReportControl::PrepareDC(std::intptr_t, std::intptr_t) { return S_OK; }

HRESULT CGraphReportControl::SetLocale(std::uint32_t locale)
{
    // When the language cannot be loaded, the model keeps the strings it has.
    if (!ThisControlModule().Init(locale)) return E_GEN_RESOURCE_LOAD_FAILED;
    return Guarded([&] {
        model_->InitializeLocaleStrings();
        return S_OK;
    });
}

const com::DispatchTable& CGraphReportControl::DispatchMap() const { return ReportDispatchTable("VelGraphReports"); }

std::unique_ptr<QWidget> CGraphReportControl::MakeWidget(QWidget* parent)
{
    // The satellite of the container's language before anything is read from it.
    LoadContainerSatellite(*this, ThisControlModule());
    std::unique_ptr<QWidget> window = COleControl::MakeWidget(parent);
    // Not leaked: the constructor makes the window its parent.
    new SizeWatch(*this, window.get());
    return window;
}

bool CGraphReportControl::ReadAmbientPalette()
{
    com::Variant ambient, number;
    // A container without a palette and a value that does not convert to a number both end here,
    // with the palettes set earlier still in place.
    if (!GetAmbientProperty(ui::DISPID_AMBIENT_PALETTE, ambient) || FAILED(com::CoerceTo(VT_I4, ambient, number)))
        return false;
    const gdi::HPALETTE palette = ui::PaletteFromNumber(static_cast<std::uint32_t>(number.lVal));
    onScreen_.SetPalette(palette);
    ui_.SetPalette(palette);
    return true;
}

void CGraphReportControl::OnCreate()
{
    if (!ReadAmbientPalette()) return; // the window stays, the report empty
    const unsigned long locale = ThisControlModule().GetLocale();
    ui_.SetLocale(locale);
    try {
        // The order matters: CreateStats takes its font from the model, CreateStatsTables hands
        // the tables back to it, and the layout at the end needs them all.
        model_->InitializeReport();
        onScreen_.Initialize(ui::WindowHandle(Widget()), model_.get());
        CreateStatsTables();
        printed_->Initialize(model_.get());
        // Set after the last step that builds a part, so a ComError in any of them leaves later
        // resizes without a layout.
        created_ = true;
        // What the first build placed is laid out for the window's present size.
        onScreen_.LayoutReport(gdi::CSize{Widget()->width(), Widget()->height()});
    } catch (const com::ComError& error) {
        // The window stays with whatever parts were made before the failure. Only ComError is
        // caught here; other exceptions pass on to the caller.
        LogError(error.Code(), (std::string(model_->Kind().modelClass) + " window creation").c_str(), nullptr);
    }
}

// A statistics table of class `clsid` in a site on the control's window,
// with the reports' colours and statistics font as the site's ambients and
// the module's locale.
ui::ControlSite* CGraphReportControl::CreateStats(REFCLSID clsid)
{
    // A child of the control's window, which deletes it, also when a later step here throws.
    auto* site = new ui::ControlSite(Widget());
    // The ambients are set before Create, so that the control can find them while it is being
    // made.
    site->SetSiteAmbient(ui::DISPID_AMBIENT_FORECOLOR,
                         com::Variant(LONG(COrvScheme::GetPalRGBColor(COrvScheme::CLR_CHART_FORE))));
    site->SetSiteAmbient(ui::DISPID_AMBIENT_BACKCOLOR,
                         com::Variant(LONG(COrvScheme::GetPalRGBColor(COrvScheme::CLR_CHART_BACK))));
    com::ComPtr<IFontDisp> font = model_->GetStatsFont();
    site->SetSiteAmbient(ui::DISPID_AMBIENT_FONT, com::Variant(static_cast<IUnknown*>(font.Get())));
    // A provisional rectangle; OnCreate ends with a layout for the window's real size.
    site->setGeometry(0, 0, 100, 100);
    com::CheckHr(site->Create(com::GuidToString(clsid)), "a statistics table cannot be made");
    site->show();
    com::ComPtr<ILocale> locale;
    // The locale is optional: a control that does not answer ILocale is used as it is, whereas a
    // failed Create ends the whole sequence.
    if (SUCCEEDED(site->Control()->QueryInterface(ILocale::Iid, locale.ReleaseAndGetVoidAddress())))
        locale->SetLocale(static_cast<std::uint32_t>(ThisControlModule().GetLocale()));
    return site;
}

void CGraphReportControl::CreateStatsTables()
{
    // A report with zero statistics columns gets no column table and its model no SetColumnStats
    // call; the standard table below is made for every report.
    if (model_->Kind().statsColumns > 0) {
        ui::ControlSite* site = CreateStats(VELSTATISTICSLib::CLSID_CoStatsColumn);
        com::ComPtr<VELSTATISTICSLib::IStatsColumn> stats;
        com::CheckHr(site->Control()->QueryInterface(VELSTATISTICSLib::IStatsColumn::Iid,
                                                     stats.ReleaseAndGetVoidAddress()),
                     "the column statistics answer no IStatsColumn");
        model_->SetColumnStats(site, std::move(stats));
    }
    ui::ControlSite* site = CreateStats(VELSTATISTICSLib::CLSID_CoStatsStandard);
    // Stored before the interface check, so StandardStatsSite answers the site even when that
    // check throws.
    standardSite_ = site;
    com::ComPtr<VELSTATISTICSLib::IStatsStandard> stats;
    com::CheckHr(site->Control()->QueryInterface(VELSTATISTICSLib::IStatsStandard::Iid,
                                                 stats.ReleaseAndGetVoidAddress()),
                 "the standard statistics answer no IStatsStandard");
    model_->SetStandardStats(site, std::move(stats));
}

void CGraphReportControl::OnAmbientChanged(DISPID id)
{
    if (id != ui::DISPID_AMBIENT_PALETTE) return;
    // The result is not needed: if the new palette cannot be read the old one stays, and the
    // window is repainted in either case.
    ReadAmbientPalette();
    InvalidateControl();
}

void CGraphReportControl::OnDraw(gdi::CDC& dc, const gdi::CRect& bounds, const gdi::CRect&)
{
    // Only the ground is painted here; the statistics tables are child windows that draw
    // themselves over it.
    dc.FillSolidRect(bounds, COrvScheme::GetPalRGBColor(COrvScheme::CLR_CHART_BACK));
}

void CGraphReportControl::DoPropExchange(com::PropExchange& px)
{
    // The values are in HIMETRIC as SizeWatch last stored them, so a window 192 pixels wide is
    // saved as 5080.
    px.Exchange("_cx", extentCx_, extentCx_);
    px.Exchange("_cy", extentCy_, extentCy_);
}
