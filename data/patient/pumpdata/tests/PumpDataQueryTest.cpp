// The pump store's queries: the date ranges, day filters, write-back dates,
// sort modes and refusals every measurement store answers alike, and every
// kind of record read back with its fields.
#include "MeasStoreQueryTables.h"
#include "PumpStoreFixture.h"
#include "platform/db/DbInterfaces.h"

using namespace MetaPatient::testing;
using MetaPatient::CCommonMeas;
namespace v = VELORVIADATALib;

namespace {

// The pump store through the shared query tables: records tagged by their
// dose, handed out in the order stored with the unsaved ones last. Tags 2 and
// 3 are a temporary basal and a square-wave bolus so every kind is queried.
class PumpQueries : public PumpStoreFixture {
public:
    static constexpr bool c_newestFirst = false;
    static std::vector<double> Tags(const std::shared_ptr<platform::db::Recordset>& rs) { return Doses(rs); }

protected:
    void InsertTagged(std::uint32_t patient, DATE when, double tag)
    {
        if (tag == 2)
            Insert(patient, Pump(when, PUMP_TEMP_BASAL, tag, 1.5, c_hour));
        else if (tag == 3)
            Insert(patient, Pump(when, PUMP_SQ_WAVE_BOLUS, tag, 2, c_hour));
        else
            Insert(patient, Bolus(when, tag));
    }
    HRESULT AddUnsaved(DATE when, double tag)
    {
        _S_PUMP_DATA added = Bolus(when, tag);
        return Put(added);
    }
    HRESULT Query(std::int32_t range, DATE* start, DATE* end, IUnknown** rs)
    {
        return store.GetPumpRecordset(_E_DATE_RANGE(range), start, end, rs);
    }
    HRESULT Query(std::int32_t range, DATE* start, DATE* end, std::shared_ptr<platform::db::Recordset>& rs,
                  int sortMode)
    {
        return store.GetPumpRecordset(_E_DATE_RANGE(range), start, end, rs, sortMode);
    }
    HRESULT QueryWithoutWorkdays(std::int32_t range, DATE* start, DATE* end, IUnknown** rs)
    {
        MetaPatient::CPumpData alone{1, 2};
        EXPECT_EQ(alone.Initialize(patientId, nullptr, CCommonMeas::kSortNone), S_OK);
        return alone.GetPumpRecordset(_E_DATE_RANGE(range), start, end, rs);
    }
    HRESULT Edit(std::int32_t index, DATE when, double tag)
    {
        _S_PUMP_DATA edit = Bolus(when, tag);
        return store.UpdateRecord(index, &edit);
    }
};

class PumpDataQueryTest : public MeasStoreQueryFixture<PumpQueries> {};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(PumpData, MeasStoreQueryTest, PumpQueries);

namespace {

TEST_F(PumpDataQueryTest, EveryKindReadsBackWithItsFields)
{
    DATE start = 0, end = 0;
    std::shared_ptr<platform::db::Recordset> rs;
    ASSERT_EQ(store.GetPumpRecordset(_E_DATE_RANGE(v::DATERANGE_PAST_7_DAYS), &start, &end, rs,
                                     CCommonMeas::kSortAscending),
              S_OK);
    struct Row {
        int kind, day, insulin;
        double dose, flow, duration;
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> rows;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        rows.push_back({rs->value("PumpDataType").toInt32(), rs->value("DayOfWeek").toInt32(),
                        rs->value("Insulin").toInt32(), rs->value("Dose").toDouble(), rs->value("FlowRate").toDouble(),
                        rs->value("Duration").toDouble()});
    const std::vector<Row> expected = {
        {PUMP_SQ_WAVE_BOLUS, THURSDAY, 1, 3, 2, c_hour},
        {PUMP_BOLUS, SATURDAY, 1, 7, 0, 0},
        {PUMP_TEMP_BASAL, MONDAY, 1, 2, 1.5, c_hour},
        {PUMP_BOLUS, TUESDAY, 1, 1, 0, 0},
    };
    EXPECT_EQ(rows, expected);
}

} // namespace
