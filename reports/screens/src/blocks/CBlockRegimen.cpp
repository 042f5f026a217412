/*
 * Prints the default regimen of one time block: its name and range, then sections for insulin
 * doses, exercise, carbohydrates and events. index_ is a time block value, not a position, and
 * RegimenOf uses it to find the record for both Draw and Height. Draw combines that record with
 * the patient's time blocks and insulins, names from the system data, and number and unit texts
 * from the measurement object. Height needs only the record, because the event lines are the only
 * part whose count varies with the data.
 */
#include "reports/screens/src/blocks/CBlockRegimen.h"

#include "VelReport/CReportPrinted.h"

#include <cmath>

using namespace VELORVIADATALib;
using namespace VELMETAPATIENTLib;
namespace gdi = platform::gdi;

namespace {

// The regimen record of time block `timeBlock`: found by its time block.
const _S_REGIMEN* Find(const _S_REGIMEN* records, int count, int timeBlock)
{
    // The first match wins; the result points into the caller's array and is null when nothing
    // matches.
    for (int i = 0; i < count; ++i)
        if (records[i].eTimeBlock == timeBlock) return &records[i];
    return nullptr;
}

// The regimen defaults and, in them, the record of one time block.
struct RegimenOf {
    TaskArray<_S_REGIMEN> records;
    const _S_REGIMEN* record = nullptr;
    RegimenOf(IRegimen* regimen, int timeBlock)
    {
        _S_REGIMEN* raw = nullptr;
        std::int16_t count = 0;
        platform::com::CheckHr(regimen->GetAllRegimenDefaults(&raw, &count));
        records.reset(raw);
        // record points into the array that records owns, so it is valid only as long as this
        // object lives.
        record = Find(records.get(), count, timeBlock);
        // Draw and Height both build this object, so a time block without a record ends either of
        // them with E_FAIL.
        if (!record) throw platform::com::ComError(E_FAIL, "no regimen record for the time block");
    }
};

// Shared by Draw and Height so that both agree on when the placeholder line replaces the events.
int EventCount(const _S_REGIMEN& r)
{
    int events = 0;
    for (_E_EVENT e : {r.eEventA, r.eEventB, r.eEventC, r.eEventD})
        if (e != EVNT_NONE) ++events;
    return events;
}

} // namespace

int CBlockRegimen::Draw(gdi::CDC* dc, platform::print::CPrintInfo*, const gdi::CRect& rect)
{
    if (!m_pReport) return rect.top;
    Pen pen(dc, rect);
    // The heading belongs to the night block alone, and Height adds its height on the same test.
    if (index_ == TMBLK_NIGHT) {
        pen.Use(Font::Heading);
        pen.Line(0, String(180));
    }
    const RegimenOf regimen(Patient<IRegimen>().Get(), index_);
    const _S_REGIMEN* record = regimen.record;
    _S_TIME_BLOCK* rawBlocks = nullptr;
    std::int16_t blockCount = 0;
    platform::com::CheckHr(Patient<VELMETAPATIENTLib::ITimeBlocks>()->GetTimeBlocks(&rawBlocks, &blockCount));
    const TaskArray<_S_TIME_BLOCK> blocks(rawBlocks);
    auto presentation = Measurement<IPresentation>();
    auto units = Measurement<IUnits>();

    BSTR name = nullptr, abbreviation = nullptr;
    platform::com::CheckHr(SystemData<VELORVIADATALib::ITimeBlocks>()->GetTimeBlockName(record->eTimeBlock, &name,
                                                                                         &abbreviation));
    SysFreeString(abbreviation);
    pen.Use(Font::SubHeading);
    // If the patient's time blocks lack this one, the range is empty and the name still goes into
    // the line.
    pen.Line(1, Format(181, {Take(name), FormatTimeBlockRange(record->eTimeBlock, blocks.get(), blockCount)}));

    pen.Use(Font::Section);
    pen.Line(2, String(124));
    pen.Use(Font::Text);
    const PatientInsulins insulins(Patient<IPatientInsulins>().Get());
    auto insulinNames = SystemData<IInsulins>();
    const std::string separator = GetListSeparator();
    const double doses[] = {record->dIns1Dose, record->dIns2Dose, record->dIns3Dose};
    // Three dose lines are formatted whatever the number of insulins, which is why Height can use
    // a fixed count.
    for (int n = 0; n < 3; ++n) {
        std::string number, insulinName;
        if (n < insulins.count) { // fewer than three insulins: the dose line names none
            const _S_PATIENT_INSULIN& insulin = insulins.records[n];
            number = std::to_string(insulin.nInsNumber);
            BSTR text = nullptr, abbr = nullptr;
            platform::com::CheckHr(insulinNames->GetInsulinName(insulin.eInsulin, &text, &abbr));
            SysFreeString(abbr);
            insulinName = Take(text);
        }
        const double dose = doses[n];
        // One decimal is asked for only when the fraction reaches 0.01: 2.5 gets one, 12.0 gets
        // none, and a tiny remainder such as 2.001 is treated as whole.
        const std::int16_t precision = dose - std::floor(dose) >= 0.01 ? 1 : 0;
        BSTR doseText = nullptr;
        platform::com::CheckHr(presentation->GetNumberAsDisplayText(dose, precision, &doseText));
        pen.Line(3, Format(184, {number, insulinName, separator, Take(doseText)}));
    }

    pen.Use(Font::Section);
    pen.Line(2, String(182));
    pen.Use(Font::Text);
    const std::string exercise =
        m_pReport->GetFormatOrvData()->FormatExercise(record->eExerciseType, record->nExerciseDuration);
    // String 185 fills in when there is no exercise text, so the section keeps its one line; the
    // events section below uses the same string.
    pen.Line(3, exercise.empty() ? String(185) : exercise);

    pen.Use(Font::Section);
    pen.Line(2, String(183));
    pen.Use(Font::Text);
    BSTR carbs = nullptr;
    platform::com::CheckHr(presentation->GetMeasDisplayText(PARAM_CARBOHYDRATE, record->gCarbohydrates, 1,
                                                            MTRANGE_IN_RANGE, &carbs));
    _E_UNIT_OF_MEAS carbUnit = UNIT_NONE;
    // The unit is looked up separately, since the abbreviation is a separate insert of format 186.
    platform::com::CheckHr(units->GetDisplayUnit(PARAM_CARBOHYDRATE, &carbUnit));
    BSTR carbAbbr = nullptr;
    platform::com::CheckHr(units->GetUnitAbbr(carbUnit, &carbAbbr));
    pen.Line(3, Format(186, {Take(carbs), Take(carbAbbr)}));

    pen.Use(Font::Section);
    pen.Line(2, String(123));
    pen.Use(Font::Text);
    auto eventNames = SystemData<IEvents>();
    for (_E_EVENT e : {record->eEventA, record->eEventB, record->eEventC, record->eEventD}) {
        // Empty slots are skipped wherever they stand, so events in slots A and C print on
        // consecutive lines.
        if (e == EVNT_NONE) continue;
        BSTR event = nullptr;
        platform::com::CheckHr(eventNames->GetEventName(e, &event));
        pen.Line(3, Take(event));
    }
    if (EventCount(*record) == 0) pen.Line(3, String(185));
    return pen.Y();
}

int CBlockRegimen::Height(gdi::CDC* dc)
{
    const RegimenOf regimen(Patient<IRegimen>().Get(), index_);
    const _S_REGIMEN* record = regimen.record;
    // No events still take one line, for the placeholder.
    const int events = std::max(EventCount(*record), 1);
    // The four Section lines head insulin, exercise, carbohydrates and events. The 5 covers three
    // doses, one exercise and one carbohydrate line, so two events make 7 text lines and none
    // makes 6.
    return FontHeight(dc, Font::SubHeading) + 4 * FontHeight(dc, Font::Section) +
           (5 + events) * FontHeight(dc, Font::Text) + (index_ == TMBLK_NIGHT ? FontHeight(dc, Font::Heading) : 0);
}
