#pragma once
// A diary store of one stored patient on a fresh database with the default
// time blocks and workdays, saved the way the patient object saves it, with
// helpers to put rows into the table and to read them back.
#include <string>
#include <vector>

#include "CDiaryData.h"
#include "MeasStoreFixture.h"

namespace MetaPatient::testing {

using namespace VELMETAPATIENTLib;


// A blood-glucose reading with an optional first dose and events.
inline _S_DIARY_DATA Entry(DATE when, double bg, double dose = 0, std::initializer_list<int> events = {},
                           int mealTag = 0)
{
    _S_DIARY_DATA r{};
    r.dtDateTime = when;
    r.bGValue = bg;
    r.eMealTag = static_cast<_E_TIME_BLOCK>(mealTag);
    if (dose != 0) {
        r.insDoses[0].eInsulin = static_cast<_E_INSULIN>(1);
        r.insDoses[0].dDose = dose;
    }
    int slot = 0;
    for (int e : events) r.eEvents[slot++] = static_cast<_E_EVENT>(e);
    r.eMeterRange = VELORVIADATALib::MTRANGE_IN_RANGE;
    return r;
}

// One DIARY_DATA row as read back.
struct StoredEntry {
    DATE when;
    double bg;
    double dose;
    int day;
    int mealTag;
    int range;
    bool operator==(const StoredEntry&) const = default;
};

class DiaryStoreFixture : public MeasStoreFixture {
protected:
    void SetUp() override
    {
        MeasStoreFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(timeBlocks.Load(0), S_OK); // the default blocks
        ASSERT_EQ(store.Initialize(patientId, &timeBlocks, &workdays, CCommonMeas::kSortDescending), S_OK);
    }

    // A row straight into the table: a reading with meal tag 1.
    void Insert(std::uint32_t patient, DATE when, double bg, double dose = 0)
    {
        Execute("INSERT INTO DIARY_DATA (InternalPatientID, DateTime, DayOfWeek, BgValue, Insulin1, Dose1, Insulin2, "
                "Dose2, Insulin3, Dose3, Insulin4, Dose4, CarbValue, MealTag, Exercise, ExerMinutes, EventA, EventB, "
                "EventC, EventD, Control, MeterRange, MeterFlags) VALUES (" +
                std::to_string(patient) + ", " + Number(when) + ", " +
                std::to_string(CCommonMeas::GetDayOfWeek(when)) + ", " + Number(bg) + ", " +
                (dose != 0 ? "1, " : "0, ") + Number(dose) + ", 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, " +
                (bg > 0 ? "1" : "3") + ", 0)");
    }
    // The patient's rows in time order.
    std::vector<StoredEntry> Stored(std::uint32_t patient)
    {
        std::shared_ptr<platform::db::Recordset> set;
        CCommonDatabase::OpenRecordset(set,
                                       "SELECT DateTime, BgValue, Dose1, DayOfWeek, MealTag, MeterRange FROM "
                                       "DIARY_DATA WHERE InternalPatientID=? ORDER BY DateTime",
                                       true, false, CCommonDatabase::kServerSide, {patient});
        std::vector<StoredEntry> rows;
        for (; !set->eof(); set->moveNext())
            rows.push_back({set->value(0).toDouble(), set->value(1).toDouble(), set->value(2).toDouble(),
                            set->value(3).toInt32(), set->value(4).toInt32(), set->value(5).toInt32()});
        CCommonDatabase::CloseRecordset(set);
        return rows;
    }
    // The blood-glucose values of a handed-out record set, in its order.
    static std::vector<double> Values(const std::shared_ptr<platform::db::Recordset>& rs)
    {
        return Column(rs, "BgValue");
    }
    std::vector<double> AllValues(int sortMode = CCommonMeas::kSortAscending)
    {
        DATE start = 0, end = 0;
        std::shared_ptr<platform::db::Recordset> rs;
        EXPECT_EQ(store.GetRecordset(_E_DATE_RANGE(VELORVIADATALib::DATERANGE_ALL), &start, &end, rs, sortMode), S_OK);
        return rs ? Values(rs) : std::vector<double>{};
    }

    CTimeBlocks timeBlocks;
    CDiaryData store{1, 1};
};

} // namespace MetaPatient::testing
