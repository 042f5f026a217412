/*
 * Stands in for a report or screen: it shows one fixed text in its window and on a single printed
 * page, and answers the remaining report calls with success and empty results, or with E_NOTIMPL
 * for commands other than help. The StandInScreen given at construction supplies the title and the
 * help topic. The texts belong to one CStandInTexts shared by the whole module and are loaded on
 * first need in the container's language. OnCreate forces that load before the window exists, and
 * OnDraw relies on it. Calls that may throw go through Guarded, which turns exceptions into result
 * codes.
 */
#include "reports/standin/CReportStandIn.h"

#include "reports/standin/CStandInTexts.h"

#include "VelUtilities/COrvUIHelper.h"

#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/com/DispatchTable.h"
#include "platform/gdi/GdiConstants.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/print/CPrintInfo.h"
#include "platform/ui/AmbientSource.h"

#include <QWidget>

using namespace VELGRIDREPORTSLib;
namespace com = platform::com;
namespace gdi = platform::gdi;

namespace {

// The stand-in's own dispatch event interface: the stock mouse and key
// events of its widget go there, to the sinks of the site that hosts it.
constexpr IID DIID_ReportStandInEvents = "{5D788057-F890-456A-8EB1-C8FE8870E7EC}"_guid;

// Used when the container gives no locale, or gives one that cannot be converted to a number.
constexpr unsigned long kDefaultLocale = 1033;
constexpr int kTextPoints = 10;        // the text on the screen
constexpr int kPrintedTitlePoints = 16; // the printed page's title
constexpr int kPrintedTextPoints = 12;

// Draws `text` centred in `rect` in a font of `points` (bold when asked) and
// `colour`, leaving the context as it was. Without the font the context's
// own draws it.
void DrawCentred(gdi::CDC& dc, std::string_view text, gdi::RECT rect, int points, bool bold, COLORREF colour)
{
    gdi::LOGFONT description;
    // A negative height asks for the size of the characters rather than of the whole line cell. A
    // point is 1/72 inch, so 10 points at 96 dots per inch give -960 / 72 = -13, the fraction
    // being cut off.
    description.lfHeight = -points * dc.GetDeviceCaps(gdi::LOGPIXELSY) / 72;
    description.lfWeight = bold ? gdi::FW_BOLD : gdi::FW_NORMAL;
    gdi::CFont font;
    const bool made = font.CreateFontIndirect(description);
    gdi::HFONT previous = made ? dc.SelectObject(static_cast<gdi::HFONT>(font)) : nullptr;
    const COLORREF previousColour = dc.SetTextColor(colour);
    const int previousMode = dc.SetBkMode(gdi::TRANSPARENT);
    // DT_VCENTER works only together with DT_SINGLELINE, so a long text is not wrapped.
    // DT_NOPREFIX keeps an ampersand in the text from being taken as an underline mark.
    dc.DrawText(text, rect, gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE | gdi::DT_NOPREFIX);
    dc.SetBkMode(previousMode);
    dc.SetTextColor(previousColour);
    // The old font goes back before `font` is destroyed at the end of the function, since a font
    // must not be deleted while a context still has it selected.
    if (made) dc.SelectObject(previous);
}

template <class F>
HRESULT Guarded(F body)
{
    // Runs the body and returns its result. A ComError keeps its own code, so a failed load of the
    // texts reaches the caller with the reason Load gave.
    try {
        return body();
    } catch (const com::ComError& e) {
        return e.Code();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED; // no exception crosses an interface
    }
}

// Reports an empty list of property pages. The count is 0 and the array null, so the caller has
// nothing to free.
HRESULT NoPages(tagCAUUID* pages)
{
    if (!pages) return E_POINTER;
    pages->cElems = 0;
    pages->pElems = nullptr;
    return S_OK;
}

} // namespace

CReportStandIn::CReportStandIn(const StandInScreen& screen)
    : COleControl(DIID_ReportStandInEvents), screen_(screen),
      reportEvents_(static_cast<IConnectionPointContainer*>(this), IOrvReportEvents::Iid)
{
}

void CReportStandIn::FinalRelease()
{
    // reportEvents_ is this class's own member, so its sinks are let go here, before the base
    // class does its part of the release.
    reportEvents_.UnadviseAll();
    COleControl::FinalRelease();
}

unsigned long CReportStandIn::AmbientLocale() const
{
    com::Variant ambient, number;
    if (GetAmbientProperty(platform::ui::DISPID_AMBIENT_LOCALEID, ambient) &&
        SUCCEEDED(com::CoerceTo(VT_I4, ambient, number)))
        return static_cast<unsigned long>(number.lVal);
    return kDefaultLocale;
}

const CStandInTexts& CReportStandIn::Texts() const
{
    CStandInTexts& texts = CStandInTexts::Module();
    if (!texts.IsLoaded()) {
        if (HRESULT hr = texts.Load(AmbientLocale()); FAILED(hr))
            throw com::ComError(hr, "the report stand-in's texts cannot be loaded");
    }
    return texts;
}

// Comes from the texts alone, so a name set through put_Name does not change the title.
std::string CReportStandIn::GetTitle() const { return Texts().String(screen_.nameId); }

HRESULT CReportStandIn::EnumConnectionPoints(IEnumConnectionPoints** points)
{
    com::ComPtr<IConnectionPoint> events, notify;
    // The calls name COleControl explicitly to get the base class's two points, and reportEvents_
    // is added as the third. The casts hold only as long as the base hands out
    // com::ConnectionPoint objects.
    HRESULT hr = COleControl::FindConnectionPoint(DIID_ReportStandInEvents, events.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr)) hr = COleControl::FindConnectionPoint(IPropertyNotifySink::Iid, notify.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    return com::EnumConnectionPointsOf({static_cast<com::ConnectionPoint*>(events.Get()),
                                        static_cast<com::ConnectionPoint*>(notify.Get()), &reportEvents_},
                                       points);
}

HRESULT CReportStandIn::FindConnectionPoint(REFIID iid, IConnectionPoint** point)
{
    if (iid == IOrvReportEvents::Iid) return com::FindConnectionPointIn({&reportEvents_}, iid, point);
    return COleControl::FindConnectionPoint(iid, point);
}

HRESULT CReportStandIn::put_Name(BSTR name)
{
    return Guarded([&] {
        SetName(com::BstrToUtf8(name));
        return S_OK;
    });
}

HRESULT CReportStandIn::put_MetaPatient(IUnknown* patient)
{
    SetMetaPatient(com::ComPtr<IUnknown>(patient));
    InvalidateControl();
    return S_OK;
}

HRESULT CReportStandIn::get_Title(BSTR* title)
{
    if (!title) return E_POINTER;
    *title = nullptr;
    // *title is already null at this point, so a caller gets a null string and not a stale pointer
    // when GetTitle throws.
    return Guarded([&] {
        *title = com::AllocBstr(GetTitle());
        return *title ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT CReportStandIn::get_TitleAdornments(BSTR* adornments)
{
    if (!adornments) return E_POINTER;
    *adornments = nullptr; // null counts as empty
    return S_OK;
}

// The command is not looked at: the answer is 0 for each one, as it is in CommandSupported.
HRESULT CReportStandIn::CommandEnabled(_E_REPORT_COMMAND, std::int32_t* enabled)
{
    if (!enabled) return E_POINTER;
    *enabled = 0;
    return S_OK;
}

HRESULT CReportStandIn::CommandSupported(_E_REPORT_COMMAND, std::int32_t* supported)
{
    if (!supported) return E_POINTER;
    *supported = 0;
    return S_OK;
}

HRESULT CReportStandIn::GetLegendElements(_S_LEGEND_OBJECT** elements, std::int16_t* count)
{
    if (!elements || !count) return E_POINTER;
    *elements = nullptr;
    *count = 0;
    return S_OK;
}

HRESULT CReportStandIn::GetReportLegendPages(tagCAUUID* pages) { return NoPages(pages); }

HRESULT CReportStandIn::GetReportSettingsPages(tagCAUUID* pages) { return NoPages(pages); }

HRESULT CReportStandIn::SendCommand(_E_REPORT_COMMAND command)
{
    if (command != RC_HELP) return E_NOTIMPL;
    // The screen's topic of the program's help file, in the container's language.
    COrvUIHelper(nullptr, AmbientLocale(), HF_APPLICATION).DisplayHelp(nullptr, screen_.helpContext);
    return S_OK;
}

HRESULT CReportStandIn::Update(_S_REPORT_HINT*)
{
    InvalidateControl(); // nothing to read again: a plain refresh
    return S_OK;
}

HRESULT CReportStandIn::BeginPrinting(std::intptr_t dc, std::intptr_t printInfo)
{
    // There is nothing to set up for printing, so only the two arguments are checked. EndPrinting
    // and PrepareDC do the same.
    return dc && printInfo ? S_OK : E_POINTER;
}

HRESULT CReportStandIn::EndPrinting(std::intptr_t dc, std::intptr_t printInfo)
{
    return dc && printInfo ? S_OK : E_POINTER;
}

HRESULT CReportStandIn::PreparePrinting(std::int32_t* continuePrinting, std::intptr_t printInfo)
{
    if (!continuePrinting) return E_POINTER;
    *continuePrinting = 1;
    if (!printInfo) return E_POINTER;
    auto* info = reinterpret_cast<platform::print::CPrintInfo*>(printInfo);
    // First and last page are both 1, which matches Print: it draws the same page without looking
    // at a page number.
    info->SetMinPage(1);
    info->SetMaxPage(1);
    return S_OK;
}

HRESULT CReportStandIn::PrepareDC(std::intptr_t dc, std::intptr_t printInfo)
{
    return dc && printInfo ? S_OK : E_POINTER;
}

HRESULT CReportStandIn::Print(std::intptr_t dc, std::intptr_t printInfo)
{
    if (!dc || !printInfo) return E_POINTER;
    return Guarded([&] {
        // The two integers carry the addresses of a CDC and a CPrintInfo object, not device
        // handles. Nothing here can check that, so the caller must pass exactly these types.
        gdi::CDC& page = *reinterpret_cast<gdi::CDC*>(dc);
        const gdi::CRect area = reinterpret_cast<platform::print::CPrintInfo*>(printInfo)->m_rectDraw;
        const COLORREF black = 0;
        // The title across the top inch, the text in the middle of the page.
        const int inch = page.GetDeviceCaps(gdi::LOGPIXELSY);
        // LOGPIXELSY is the number of dots per inch, so at 600 the title gets the rows from
        // area.top to area.top + 600.
        DrawCentred(page, GetTitle(), gdi::RECT{area.left, area.top, area.right, area.top + inch}, kPrintedTitlePoints,
                    true, black);
        // Centred in the whole area, title strip included. On a page 6600 dots high the text sits
        // around row 3300, well below the title at about 300.
        DrawCentred(page, Texts().String(kStandInNotBuiltText), area, kPrintedTextPoints, false, black);
        return S_OK;
    });
}

HRESULT CReportStandIn::OverridePatientInfo(VELOTHERREPORTSLib::_S_PATIENT_INFO* info)
{
    // The structure is left as it came, so the caller's own patient details stand.
    return info ? S_OK : E_POINTER;
}

HRESULT CReportStandIn::SetLocale(std::uint32_t locale) { return CStandInTexts::Module().Load(locale); }

const com::DispatchTable& CReportStandIn::DispatchMap() const
{
    using T = CReportStandIn;
    // Built on the first call and then shared by all instances. That works because it holds
    // pointers to members and no state of any one control.
    static const com::DispatchTable table = com::DispatchTableBuilder<T>("VelReportStandIn")
                                                .Property(OrvReportDisp::MetaPatient, "MetaPatient",
                                                          &T::GetMetaPatient, &T::SetMetaPatient)
                                                .Property(OrvReportDisp::Name, "Name", &T::GetName, &T::SetName)
                                                .ReadOnly(OrvReportDisp::Title, "Title", &T::GetTitle)
                                                .ReadOnly(OrvReportDisp::TitleAdornments, "TitleAdornments",
                                                          &T::GetTitleAdornments)
                                                .Build();
    return table;
}

void CReportStandIn::OnDraw(gdi::CDC& dc, const gdi::CRect& bounds, const gdi::CRect&)
{
    // The background has to be filled first, because DrawCentred draws its text transparently and
    // leaves the rest of the rectangle alone.
    dc.FillSolidRect(bounds, platform::ui::TranslateColor(GetBackColor()));
    // The window exists only once the texts are loaded (OnCreate).
    DrawCentred(dc, CStandInTexts::Module().String(kStandInNotBuiltText), bounds, kTextPoints, false,
                platform::ui::TranslateColor(GetForeColor()));
}

void CReportStandIn::OnCreate()
{
    // Called for the load and for the ComError it throws on failure; the returned reference is not
    // needed. Without this call OnDraw would read texts that may not be loaded.
    Texts(); // no window without the texts
}
