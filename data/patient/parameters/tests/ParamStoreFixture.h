#pragma once
// A parameter store of one stored patient on a fresh database, saved the way
// the patient object saves it, with helpers to put rows into the table and
// to read them back.
#include <string>
#include <vector>

#include "CParamData.h"
#include "PatientDatabase.h"
#include "data/common/MptErrors.h"
#include "platform/sys/OleDate.h"

namespace MetaPatient::testing {

using namespace VELMETAPATIENTLib;

inline constexpr double c_second = 1.0 / 86400.0;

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

class ParamStoreFixture : public PatientDatabase {
protected:
    void SetUp() override
    {
        PatientDatabase::SetUp();
        patientId = AddPatient("Ann", "Param");
        ASSERT_NE(patientId, 0u);
        ASSERT_EQ(workdays.Load(0), S_OK); // Monday to Friday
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
    static std::string Number(double v)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", v);
        return text;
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
    // The store saved inside a transaction as the patient object saves it.
    HRESULT SaveStore(CParamData& s, std::uint32_t patient)
    {
        long level = 0;
        if (FAILED(CCommonDatabase::BeginTran(CCommonDatabase::kServerSide, &level))) return E_FAIL;
        const HRESULT hr = s.Save(patient, false);
        if (FAILED(hr)) {
            CCommonDatabase::RollbackTran(CCommonDatabase::kServerSide);
            return hr;
        }
        if (FAILED(CCommonDatabase::CommitTran(CCommonDatabase::kServerSide))) return E_FAIL;
        s.Saved(patient);
        return S_OK;
    }
    // The values of a handed-out record set, in its order.
    static std::vector<double> Values(const std::shared_ptr<platform::db::Recordset>& rs)
    {
        std::vector<double> values;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) values.push_back(rs->value("ParamValue").toDouble());
        return values;
    }
    std::vector<double> AllValues(int sortMode = CCommonMeas::kSortNone)
    {
        DATE start = 0, end = 0;
        std::shared_ptr<platform::db::Recordset> rs;
        EXPECT_EQ(store.GetParamRecordset(_E_DATE_RANGE(VELORVIADATALib::DATERANGE_ALL), &start, &end, rs, sortMode),
                  S_OK);
        return rs ? Values(rs) : std::vector<double>{};
    }

    std::uint32_t patientId = 0;
    CWorkdays workdays;
    CParamData store{1, 2};
};

} // namespace MetaPatient::testing
