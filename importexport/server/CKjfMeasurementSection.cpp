/*
 * Moves ketone and HbA1c values between the patient's store and the measurement entries, and on
 * import also takes blood glucose out of the same stream. Export filters the store's parameter
 * records by category and stamps those it keeps. Read tells the kind of an entry from its code and
 * fills one of two lists: blood glucose becomes diary records, the other two become parameter
 * records. Read only converts and touches no store, so an entry that makes it throw leaves nothing
 * half stored.
 */
#include "importexport/server/CKjfMeasurementSection.h"

#include "VelKjfFormat/CodeTables.h"
#include "VelKjfFormat/DateTimeText.h"
#include "VelKjfFormat/FormatError.h"
#include "importexport/server/CDistinctMinuteStamp.h"
#include "importexport/server/StoreCalls.h"

namespace ImportExport {

using namespace VELMETAPATIENTLib;
using namespace VelKjfFormat;

std::vector<MeasurementEntry> CKjfMeasurementSection::Export(IExportData& data, VELORVIADATALib::_E_DATE_RANGE range,
                                                             DATE* start, DATE* end)
{
    TaskArray<_S_PARAM_DATA, std::int32_t> records;
    CheckExportRead(data.GetExportParamData(range, start, end, records.Address(), records.Count()), "the measurements");
    std::vector<MeasurementEntry> entries;
    CDistinctMinuteStamp stamp;
    for (const _S_PARAM_DATA& record : records) {
        // The filter stands before the stamp, so a record of another category neither uses up a
        // distinct time in its minute nor counts towards the limit for it.
        if (record.eMeasCategory != VELORVIADATALib::PARAM_KETONES &&
            record.eMeasCategory != VELORVIADATALib::PARAM_HBA1C)
            continue;
        MeasurementEntry entry;
        entry.record.m_dwMID = record.eMeasCategory == VELORVIADATALib::PARAM_KETONES ? kMidKetones : kMidHbA1c;
        auto texts = stamp.Next(record.dtDateTime);
        entry.record.m_szDate = std::move(texts.date);
        entry.record.m_szTime = std::move(texts.time);
        entry.record.m_fValue = static_cast<float>(record.dValue);
        entry.record.m_sRange = static_cast<std::int16_t>(record.eMeterRange);
        // The flags are carried over whole here, while the logbook entries keep only the low 16
        // bits.
        entry.record.m_lFlags = static_cast<std::int32_t>(record.dwMeterFlags);
        entries.push_back(std::move(entry));
    }
    return entries;
}

CKjfMeasurementSection::Imported CKjfMeasurementSection::Read(const std::vector<MeasurementEntry>& entries)
{
    Imported imported;
    for (const MeasurementEntry& entry : entries) {
        const tagMEASENTRY& m = entry.record;
        // Skipped entries, and below them unknown codes, are passed over before the date is
        // parsed. A bad date therefore matters only in an entry that would be imported.
        if (SkippedOnImport(m.m_lFlags)) continue;
        const bool bloodGlucose = m.m_dwMID == kMidBloodGlucose;
        // Ketones and HbA1c are each accepted under two codes, the one Export writes and a private
        // one. Both lead to the same parameter category.
        const bool ketones = m.m_dwMID == kMidKetones || m.m_dwMID == kMidPrivateKetones;
        const bool hba1c = m.m_dwMID == kMidHbA1c || m.m_dwMID == kMidPrivateHbA1c;
        if (!bloodGlucose && !ketones && !hba1c) continue;
        const auto when = FromDateTimeTexts(m.m_szDate, m.m_szTime);
        if (!when) throw FormatError(E_IMX_FORMAT, "a measurement of the exchange file has no date");
        // Weekday and flags are worked out once here because both kinds of record need them.
        const auto day = static_cast<_E_DAY_OF_WEEK>(DayOfWeek(*when));
        const auto flags = static_cast<std::uint32_t>(FlagsOnImport(m.m_lFlags));
        if (bloodGlucose) {
            // The meal code travels in the meal tag as it is: the import
            // staging reads it as a meal marker (1 before, 2 after a meal),
            // adds that event and assigns the time block itself.
            _S_DIARY_DATA record{};
            record.dtDateTime = *when;
            record.eDayOfWeek = day;
            record.bGValue = FileFloatToDouble(m.m_fValue);
            record.eMealTag = static_cast<VELORVIADATALib::_E_TIME_BLOCK>(m.m_sMT);
            record.dCarbValue = m.m_sBE;
            record.eControl = static_cast<_E_CONTROL>(m.m_sControl);
            record.eMeterRange = static_cast<_E_METER_RANGE>(m.m_sRange);
            record.dwMeterFlags = flags;
            // The entry's event codes are translated slot by slot; the before-meal or after-meal
            // event is not among the things added here.
            for (int i = 0; i < 4; ++i) record.eEvents[i] = static_cast<_E_EVENT>(EventFromFile(m.m_lEvent[i]));
            imported.bloodGlucose.push_back(record);
        } else {
            _S_PARAM_DATA record{};
            record.dtDateTime = *when;
            // Unknown codes have already been passed over, so whatever is neither blood glucose
            // nor ketones can only be HbA1c at this point.
            record.eMeasCategory = ketones ? VELORVIADATALib::PARAM_KETONES : VELORVIADATALib::PARAM_HBA1C;
            record.eDayOfWeek = day;
            record.dValue = FileFloatToDouble(m.m_fValue);
            record.eMeterRange = static_cast<_E_METER_RANGE>(m.m_sRange);
            record.dwMeterFlags = flags;
            imported.parameters.push_back(record);
        }
    }
    return imported;
}

} // namespace ImportExport
