/*
 * Implements what the printed blocks share: fonts, satellite strings, text formatting, access to
 * the report's data objects and the pen that places lines. The fonts sit in one static table that
 * every block uses; Ensure fills an entry on first use, and DeleteGDIObjects empties the table for
 * all blocks at once. A Draw method creates a Pen, selects a font with Use before printing lines,
 * and returns the pen's final Y. Height methods take their line heights from the same table
 * through FontHeight.
 */
#include "reports/screens/src/blocks/CBlockProfile.h"

#include "reports/common/COrvControlModuleExt.h"

#include "VelReport/CConversions.h"
#include "VelReport/CReportCommon.h"
#include "VelReport/CReportPrinted.h"
#include "VelUtilities/CLocaleDateTime.h"
#include "VelUtilities/COrvMessageText.h"
#include "VelUtilities/COrvScheme.h"
#include "platform/com/Bstr.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/locale/Locale.h"

#include <array>
#include <cmath>

namespace gdi = platform::gdi;
using namespace VELMETAPATIENTLib;
using namespace VELORVIADATALib;

namespace {

// One of the four module-wide fonts: made on first use, kept until
// DeleteGDIObjects, with its text height on the device it was made for.
struct SharedFont {
    COrvScheme::E_FONT scheme;
    int weight;
    bool italic;
    bool underline;
    gdi::HFONT font = nullptr;
    int height = 0;
};

// Entries are indexed by the value of CBlockProfile::Font, so their order must stay Heading, Text,
// SubHeading, Section.
std::array<SharedFont, 4>& Fonts()
{
    static std::array<SharedFont, 4> fonts{{{COrvScheme::FNT_SCREEN_HEADING_1, 700, false, true},
                                            {COrvScheme::FNT_SCREEN_TEXT, 400, false, false},
                                            {COrvScheme::FNT_SCREEN_HEADING_2, 700, true, false},
                                            {COrvScheme::FNT_SCREEN_HEADING_3, 700, false, true}}};
    return fonts;
}

SharedFont& Ensure(gdi::CDC* dc, CBlockProfile::Font which)
{
    SharedFont& shared = Fonts()[static_cast<std::size_t>(which)];
    // Only the first call uses dc to make and measure the font. Later calls get the same font and
    // height, even with another device context, until DeleteGDIObjects clears the entry.
    if (!shared.font) {
        shared.font = COrvScheme::CreateFont(dc->GetSafeHdc(), shared.scheme, 0, shared.weight, shared.italic, false,
                                             shared.underline, 0, 0, 0);
        if (!shared.font) throw platform::com::ComError(E_OUTOFMEMORY, "a block font cannot be made");
        const gdi::HFONT previous = dc->SelectObject(shared.font);
        gdi::TEXTMETRIC metrics;
        dc->GetTextMetrics(metrics);
        // The earlier font goes back so that measuring, which Height also triggers, leaves the
        // device context as it was.
        dc->SelectObject(previous);
        shared.height = metrics.tmHeight;
    }
    return shared;
}

} // namespace

PatientInsulins::PatientInsulins(IPatientInsulins* patient)
{
    _S_PATIENT_INSULIN* raw = nullptr;
    platform::com::CheckHr(patient->GetInsulinsInfo(&usesInsulin, &raw, &count));
    records.reset(raw);
}

PatientInsulins::~PatientInsulins()
{
    // The texts go first, because the array holding their pointers is released only after this
    // body.
    for (std::int16_t i = 0; records && i < count; ++i) SysFreeString(records[i].pszInsAbbr);
}

void CBlockProfile::DeleteGDIObjects()
{
    for (SharedFont& shared : Fonts()) {
        if (shared.font) gdi::DeleteObject(shared.font);
        // Clearing the handle makes the next Ensure create a new font instead of using a deleted
        // one.
        shared.font = nullptr;
        shared.height = 0;
    }
}

int CBlockProfile::FontHeight(gdi::CDC* dc, Font font) { return Ensure(dc, font).height; }

std::string CBlockProfile::String(std::uint32_t id)
{
    const platform::locale::SatelliteBundle* satellite = ThisControlModule().GetResourceInstance();
    // A missing satellite or string gives an empty text, which Pen::Line skips.
    return satellite ? satellite->FindString(id).value_or(std::string()) : std::string();
}

std::string CBlockProfile::Format(std::uint32_t id, const std::vector<std::string>& inserts)
{
    return COrvMessageText::ExpandInserts(String(id), inserts);
}

std::string CBlockProfile::FormatTimeBlockRange(_E_TIME_BLOCK id, const _S_TIME_BLOCK* blocks, int count)
{
    for (int i = 0; i < count; ++i) {
        if (blocks[i].eTimeBlk != id) continue;
        // The remainder wraps the last record to the first; a single record is its own successor.
        const _S_TIME_BLOCK& next = blocks[(i + 1) % count];
        const double start = blocks[i].dtStartTime;
        // Dropping the whole days leaves the time of day: 2.5 becomes 0.5 (12:00), and the range
        // ends at 11:59. A start within half a minute after midnight counts as 0:00, which keeps
        // the end from going negative.
        double nextStart = next.dtStartTime - std::floor(next.dtStartTime);
        // A minute before the successor's start; 23:59 when it starts at 0:00.
        const double end = nextStart < 0.5 / 1440 ? 1439.0 / 1440 : nextStart - 1.0 / 1440;
        CLocaleDateTime pictures(platform::locale::UserDefaultLocale(), ThisControlModule().GetLocale());
        return Format(137, {pictures.Format(start, "%g"), pictures.Format(end, "%g")});
    }
    return {}; // a time block the patient lacks prints an empty range
}

// Attach takes over the string, which is freed once the conversion is done, so the caller must not
// use or free it afterwards.
std::string CBlockProfile::Take(BSTR text) { return platform::com::Bstr::Attach(text).ToUtf8(); }

std::string CBlockProfile::FormatCityLine(const std::string& city, const std::string& state,
                                          const std::string& postalCode)
{
    std::string line;
    if (!city.empty()) line += Format(133, {city});
    if (!state.empty()) line += Format(134, {state});
    if (!postalCode.empty()) line += postalCode;
    return line;
}

std::string CBlockProfile::GetListSeparator()
{
    return platform::locale::GetLocaleInfo(platform::locale::UserDefaultLocale(),
                                           platform::locale::LocaleItem::ListSeparator);
}

void CBlockProfile::AppendListItem(std::string& list, const std::string& item, const std::string& separator)
{
    // The separator depends on the list having text, not on the number of calls: "A" then "B" with
    // ";" gives "A; B", while an empty first item leaves no separator behind.
    if (!list.empty()) list += separator + " ";
    list += item;
}

platform::com::ComPtr<IUnknown> CBlockProfile::PatientObject() const
{
    CReportCommon* model = m_pReport ? m_pReport->GetReportCommon() : nullptr;
    if (!model) throw platform::com::ComError(E_POINTER, "no report model");
    return model->GetMetaPatient();
}

platform::com::ComPtr<IUnknown> CBlockProfile::SystemDataObject() const
{
    CReportCommon* model = m_pReport ? m_pReport->GetReportCommon() : nullptr;
    if (!model) throw platform::com::ComError(E_POINTER, "no report model");
    return model->GetOrvDataInterface();
}

platform::com::ComPtr<IUnknown> CBlockProfile::MeasurementObject() const
{
    CReportCommon* model = m_pReport ? m_pReport->GetReportCommon() : nullptr;
    if (!model) throw platform::com::ComError(E_POINTER, "no report model");
    return model->GetOrvMeasInterface();
}

// Remembers the font selected at this moment, so the pen has to be created before any Use.
CBlockProfile::Pen::Pen(gdi::CDC* dc, const gdi::CRect& rect)
    : dc_(dc), rect_(rect), y_(rect.top), indent_(CConversions(dc).Indent()), previous_(dc->GetCurrentFont())
{
}

// Puts back the caller's font, so no shared font stays selected once Draw ends, also when it ends
// by an exception.
CBlockProfile::Pen::~Pen() { dc_->SelectObject(previous_); }

void CBlockProfile::Pen::Use(Font font) { dc_->SelectObject(Ensure(dc_, font).font); }

void CBlockProfile::Pen::Line(int level, const std::string& text)
{
    if (text.empty()) return;
    // With left 100 and an indent of 20, level 2 starts at 140.
    y_ = DrawLine(dc_, gdi::CPoint(rect_.left + level * indent_, y_), text);
}

void CBlockProfile::Pen::Row(int level, const std::string& label, int labelWidth, const std::string& value)
{
    const int x = rect_.left + level * indent_;
    DrawLine(dc_, gdi::CPoint(x, y_), label);
    // Label and value share one y, and only the value's result moves the pen. Unlike Line, an
    // empty value is still passed on to DrawLine.
    y_ = DrawLine(dc_, gdi::CPoint(x + labelWidth, y_), value);
}

int CBlockProfile::Pen::Width(const std::vector<std::string>& texts) const { return WidestStringWidth(dc_, texts); }
