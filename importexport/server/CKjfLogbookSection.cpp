/*
 * Turns the patient's diary records into logbook entries and back. On export the store hands over
 * the records of the range, and each becomes one entry in the same order, with date and time texts
 * that a stamp shared by the whole loop keeps apart within a minute. Insulins, events and time
 * blocks pass through the code tables on the way out. On import each entry that is not skipped
 * becomes one record that starts out zeroed. The two directions are no exact mirror: the meal code
 * is written but not read back, and the hypoglycaemia mark is folded into the events.
 */
#include "importexport/server/CKjfLogbookSection.h"

#include <algorithm>
#include <cmath>

#include "VelKjfFormat/CodeTables.h"
#include "VelKjfFormat/DateTimeText.h"
#include "VelKjfFormat/FormatError.h"
#include "importexport/server/CDistinctMinuteStamp.h"
#include "importexport/server/StoreCalls.h"

namespace ImportExport {

using namespace VELMETAPATIENTLib;
using namespace VelKjfFormat;

std::vector<tagLOGBOOKENTRYX> CKjfLogbookSection::Export(IExportData& data, VELORVIADATALib::_E_DATE_RANGE range,
                                                         DATE* start, DATE* end, VELORVIADATALib::IInsulins& insulins,
                                                         std::vector<LostEvent>* lost)
{
    TaskArray<_S_DIARY_DATA, std::int32_t> records;
    CheckExportRead(data.GetExportDiaryData(range, start, end, records.Address(), records.Count()),
                    "the logbook records");
    std::vector<tagLOGBOOKENTRYX> entries;
    entries.reserve(records.Size());
    // One stamp serves all records: telling records of the same minute apart needs knowledge of
    // those already stamped, which a new stamp per record would not have.
    CDistinctMinuteStamp stamp;
    for (const _S_DIARY_DATA& record : records) {
        tagLOGBOOKENTRYX entry;
        auto texts = stamp.Next(record.dtDateTime);
        entry.m_szDate = std::move(texts.date);
        entry.m_szTime = std::move(texts.time);
        entry.m_fBG = static_cast<float>(record.bGValue);
        entry.m_sRange = static_cast<std::int16_t>(record.eMeterRange);
        // The file holds the control level itself, so that a control reading
        // comes back from the patient's own file with the level it had.
        entry.m_sControl = static_cast<std::int16_t>(record.eControl);
        // The file has room for three doses; the fourth is not written.
        for (int i = 0; i < 3; ++i) {
            entry.m_fInsulin[i] = static_cast<float>(record.insDoses[i].dDose);
            _E_INSULIN insulin = record.insDoses[i].eInsulin;
            // The conversion replaces the insulin in place, so it has to run before InsulinToFile
            // looks up the file's code.
            CheckStore(insulins.ConvertOldInsulin(&insulin), "insulin conversion");
            entry.m_lInsType[i] = InsulinToFile(insulin);
        }
        entry.m_sMT = MealFromTimeBlock(record.eMealTag);
        // Carbohydrates are cut to a whole number, not rounded: 12.9 is written as 12.
        entry.m_sBE = static_cast<std::int16_t>(std::trunc(record.dCarbValue));
        entry.m_sSportIntensity = static_cast<std::int16_t>(record.eExercise);
        entry.m_sSportDuration = record.nExerMinutes;
        for (int i = 0; i < 4; ++i) {
            entry.m_lEvent[i] = EventToFile(record.eEvents[i]);
            // An unused slot is 0 on both sides and is no loss. A stored event that comes out as 0
            // has no code in the file, and is reported with the record's time.
            if (entry.m_lEvent[i] == 0 && record.eEvents[i] != 0 && lost)
                lost->push_back({record.dtDateTime, record.eEvents[i]});
            if (record.eEvents[i] == VELORVIADATALib::EVNT_FEEL_HYPO) entry.m_sHypo = 1;
        }
        // Only the low 16 bits of the meter flags go into the entry: 0x12345 is written as 0x2345.
        entry.m_lFlags = static_cast<std::int16_t>(record.dwMeterFlags & 0xFFFFU);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<_S_DIARY_DATA> CKjfLogbookSection::Read(const std::vector<tagLOGBOOKENTRYX>& entries)
{
    std::vector<_S_DIARY_DATA> records;
    records.reserve(entries.size());
    for (const tagLOGBOOKENTRYX& entry : entries) {
        // Tested before the date is read, so a skipped entry without a valid date does not fail
        // the import.
        if (SkippedOnImport(entry.m_lFlags)) continue;
        const auto when = FromDateTimeTexts(entry.m_szDate, entry.m_szTime);
        if (!when) throw FormatError(E_IMX_FORMAT, "a logbook entry of the exchange file has no date");
        _S_DIARY_DATA record{};
        record.dtDateTime = *when;
        // The weekday is worked out from the date; the entry's own fields are not asked for it.
        record.eDayOfWeek = static_cast<_E_DAY_OF_WEEK>(DayOfWeek(*when));
        record.bGValue = FileFloatToDouble(entry.m_fBG);
        record.eMealTag = VELORVIADATALib::TMBLK_NONE;
        for (int i = 0; i < 3; ++i)
            record.insDoses[i] = {static_cast<_E_INSULIN>(InsulinFromFile(entry.m_lInsType[i])),
                                  FileFloatToDouble(entry.m_fInsulin[i])};
        record.dCarbValue = entry.m_sBE;
        record.eExercise = static_cast<_E_EXERCISE>(entry.m_sSportIntensity);
        record.nExerMinutes = entry.m_sSportDuration;
        for (int i = 0; i < 4; ++i) record.eEvents[i] = static_cast<_E_EVENT>(EventFromFile(entry.m_lEvent[i]));
        // The hypoglycaemia mark becomes the event where a slot is free.
        const auto events = std::begin(record.eEvents);
        const auto eventsEnd = std::end(record.eEvents);
        // Without the search an entry that carries both the mark and the event would get the event
        // twice.
        if (entry.m_sHypo == 1 && std::find(events, eventsEnd, VELORVIADATALib::EVNT_FEEL_HYPO) == eventsEnd) {
            auto free = std::find(events, eventsEnd, static_cast<_E_EVENT>(0));
            // When all four slots are taken the mark is dropped, and the four events stay as they
            // are.
            if (free != eventsEnd) *free = VELORVIADATALib::EVNT_FEEL_HYPO;
        }
        record.eControl = static_cast<_E_CONTROL>(entry.m_sControl);
        record.eMeterRange = static_cast<_E_METER_RANGE>(entry.m_sRange);
        record.dwMeterFlags = static_cast<std::uint32_t>(FlagsOnImport(entry.m_lFlags));
        records.push_back(record);
    }
    return records;
}

} // namespace ImportExport
