#pragma once
// A pump store of one stored patient on a fresh database, saved the way the
// patient object saves it, with helpers to put rows into the table and to
// read them back.
#include <string>
#include <vector>

#include "CPumpData.h"
#include "MeasStoreFixture.h"

namespace MetaPatient::testing {

using namespace VELMETAPATIENTLib;

inline constexpr double c_hour = 1.0 / 24.0;

inline _S_PUMP_DATA Pump(DATE when, int kind, double dose, double flow = 0, DATE duration = 0, int insulin = 1)
{
    _S_PUMP_DATA r{};
    r.dtDateTime = when;
    r.ePumpData = static_cast<_E_PUMP_DATA>(kind);
    r.eInsulin = static_cast<_E_INSULIN>(insulin);
    r.dDose = dose;
    r.dFlowRate = flow;
    r.dtDuration = duration;
    return r;
}
inline _S_PUMP_DATA Bolus(DATE when, double dose) { return Pump(when, PUMP_BOLUS, dose); }
inline _S_PUMP_DATA TempBasal(DATE when, double flow, DATE duration)
{
    return Pump(when, PUMP_TEMP_BASAL, 0, flow, duration);
}
inline _S_PUMP_DATA SquareWave(DATE when, double flow, DATE duration)
{
    return Pump(when, PUMP_SQ_WAVE_BOLUS, 0, flow, duration);
}

// One PUMP_DATA row as read back.
struct StoredPump {
    DATE when;
    int kind;
    int day;
    int insulin;
    double dose;
    double flow;
    double duration;
    bool operator==(const StoredPump&) const = default;
};

class PumpStoreFixture : public MeasStoreFixture {
protected:
    void SetUp() override
    {
        MeasStoreFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(store.Initialize(patientId, &workdays, CCommonMeas::kSortDescending), S_OK);
    }

    // A row straight into the table; the dose tags it in the query tests.
    void Insert(std::uint32_t patient, const _S_PUMP_DATA& r)
    {
        Execute("INSERT INTO PUMP_DATA (InternalPatientID, PumpDataType, DateTime, DayOfWeek, Insulin, Dose, "
                "FlowRate, Duration) VALUES (" +
                std::to_string(patient) + ", " + std::to_string(r.ePumpData) + ", " + Number(r.dtDateTime) + ", " +
                std::to_string(CCommonMeas::GetDayOfWeek(r.dtDateTime)) + ", " + std::to_string(r.eInsulin) +
                ", " + Number(r.dDose) + ", " + Number(r.dFlowRate) + ", " + Number(r.dtDuration) + ")");
    }
    // The patient's rows in time order.
    std::vector<StoredPump> Stored(std::uint32_t patient)
    {
        std::shared_ptr<platform::db::Recordset> set;
        CCommonDatabase::OpenRecordset(set,
                                       "SELECT DateTime, PumpDataType, DayOfWeek, Insulin, Dose, FlowRate, Duration "
                                       "FROM PUMP_DATA WHERE InternalPatientID=? ORDER BY DateTime, PumpDataID",
                                       true, false, CCommonDatabase::kServerSide, {patient});
        std::vector<StoredPump> rows;
        for (; !set->eof(); set->moveNext())
            rows.push_back({set->value(0).toDouble(), set->value(1).toInt32(), set->value(2).toInt32(),
                            set->value(3).toInt32(), set->value(4).toDouble(), set->value(5).toDouble(),
                            set->value(6).toDouble()});
        CCommonDatabase::CloseRecordset(set);
        return rows;
    }
    // The doses of a handed-out record set, in its order.
    static std::vector<double> Doses(const std::shared_ptr<platform::db::Recordset>& rs)
    {
        return Column(rs, "Dose");
    }
    std::vector<double> AllDoses(int sortMode = CCommonMeas::kSortNone)
    {
        DATE start = 0, end = 0;
        std::shared_ptr<platform::db::Recordset> rs;
        EXPECT_EQ(store.GetPumpRecordset(_E_DATE_RANGE(VELORVIADATALib::DATERANGE_ALL), &start, &end, rs, sortMode),
                  S_OK);
        return rs ? Doses(rs) : std::vector<double>{};
    }
    HRESULT Put(_S_PUMP_DATA& r, std::int32_t* full = nullptr) { return store.PutRecords(&r, 1, full); }

    CPumpData store{1, 2};
};

} // namespace MetaPatient::testing
