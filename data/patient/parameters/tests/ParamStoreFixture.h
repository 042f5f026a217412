#pragma once
// A parameter store of one stored patient on a fresh database, saved the way
// the patient object saves it, with helpers to put rows into the table and
// to read them back.
#include <string>
#include <vector>

#include "CParamData.h"
#include "MeasStoreFixture.h"

namespace MetaPatient::testing {

using namespace VELMETAPATIENTLib;


inline _S_PARAM_DATA Reading(DATE when, int category, double value,
                             int range = VELORVIADATALib::MTRANGE_IN_RANGE, std::uint32_t flags = 0)
{
    _S_PARAM_DATA r{};
    r.dtDateTime = when;
    r.eMeasCategory = static_cast<_E_MEAS_PARAM>(category);
    r.dValue = value;
    r.eMeterRange = static_cast<_E_METER_RANGE>(range);
    r.dwMeterFlags = flags;
    return r;
}

// One PARAMETER_DATA row as read back.
struct StoredRow {
    DATE when;
    int category;
    double value;
    int day;
    int range;
    bool operator==(const StoredRow&) const = default;
};

class ParamStoreFixture : public MeasStoreFixture {
protected:
    void SetUp() override
    {
        MeasStoreFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(store.Initialize(patientId, &workdays, CCommonMeas::kSortDescending), S_OK);
    }

    // A row straight into the table.
    void Insert(std::uint32_t patient, DATE when, int category, double value, int range = 1)
    {
        Execute("INSERT INTO PARAMETER_DATA (InternalPatientID, MeasCategory, DateTime, DayOfWeek, ParamValue, "
                "MeterRange, MeterFlags) VALUES (" +
                std::to_string(patient) + ", " + std::to_string(category) + ", " + Number(when) + ", " +
                std::to_string(CCommonMeas::GetDayOfWeek(when)) + ", " + Number(value) + ", " +
                std::to_string(range) + ", 0)");
    }
    // The patient's rows in time order.
    std::vector<StoredRow> Stored(std::uint32_t patient)
    {
        std::shared_ptr<platform::db::Recordset> set;
        CCommonDatabase::OpenRecordset(set,
                                       "SELECT DateTime, MeasCategory, ParamValue, DayOfWeek, MeterRange FROM "
                                       "PARAMETER_DATA WHERE InternalPatientID=? ORDER BY DateTime",
                                       true, false, CCommonDatabase::kServerSide, {patient});
        std::vector<StoredRow> rows;
        for (; !set->eof(); set->moveNext())
            rows.push_back({set->value(0).toDouble(), set->value(1).toInt32(), set->value(2).toDouble(),
                            set->value(3).toInt32(), set->value(4).toInt32()});
        CCommonDatabase::CloseRecordset(set);
        return rows;
    }
    // The values of a handed-out record set, in its order.
    static std::vector<double> Values(const std::shared_ptr<platform::db::Recordset>& rs)
    {
        return Column(rs, "ParamValue");
    }
    std::vector<double> AllValues(int sortMode = CCommonMeas::kSortNone)
    {
        DATE start = 0, end = 0;
        std::shared_ptr<platform::db::Recordset> rs;
        EXPECT_EQ(store.GetParamRecordset(_E_DATE_RANGE(VELORVIADATALib::DATERANGE_ALL), &start, &end, rs, sortMode),
                  S_OK);
        return rs ? Values(rs) : std::vector<double>{};
    }

    CParamData store{1, 2};
};

} // namespace MetaPatient::testing
