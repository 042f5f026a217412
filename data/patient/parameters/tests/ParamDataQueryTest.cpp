// The parameter store's queries: the date ranges, day filters, write-back
// dates, sort modes and refusals every measurement store answers alike.
#include "MeasStoreQueryTables.h"
#include "ParamStoreFixture.h"
#include "platform/db/DbInterfaces.h"

using namespace MetaPatient::testing;
using MetaPatient::CCommonMeas;
namespace v = VELORVIADATALib;

namespace {

constexpr int c_hba1c = v::PARAM_HBA1C;

// The parameter store through the shared query tables: HbA1c readings tagged
// by their value, handed out in the order stored with the unsaved ones last.
class ParamQueries : public ParamStoreFixture {
public:
    static constexpr bool c_newestFirst = false;
    static std::vector<double> Tags(const std::shared_ptr<platform::db::Recordset>& rs) { return Values(rs); }

protected:
    void InsertTagged(std::uint32_t patient, DATE when, double tag) { Insert(patient, when, c_hba1c, tag); }
    HRESULT AddUnsaved(DATE when, double tag)
    {
        _S_PARAM_DATA added = Reading(when, c_hba1c, tag);
        std::int32_t index = 0, full = 0;
        return store.AddNewMeas(&added, &index, MERGE_UNKNOWN, &full);
    }
    HRESULT Query(std::int32_t range, DATE* start, DATE* end, IUnknown** rs)
    {
        return store.GetParamRecordset(_E_DATE_RANGE(range), start, end, rs);
    }
    HRESULT Query(std::int32_t range, DATE* start, DATE* end, std::shared_ptr<platform::db::Recordset>& rs,
                  int sortMode)
    {
        return store.GetParamRecordset(_E_DATE_RANGE(range), start, end, rs, sortMode);
    }
    HRESULT QueryWithoutWorkdays(std::int32_t range, DATE* start, DATE* end, IUnknown** rs)
    {
        MetaPatient::CParamData alone{1, 2};
        EXPECT_EQ(alone.Initialize(patientId, nullptr, CCommonMeas::kSortNone), S_OK);
        return alone.GetParamRecordset(_E_DATE_RANGE(range), start, end, rs);
    }
    HRESULT Edit(std::int32_t index, DATE when, double tag)
    {
        _S_PARAM_DATA edit = Reading(when, c_hba1c, tag);
        return store.UpdateRecord(index, &edit);
    }
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(ParamData, MeasStoreQueryTest, ParamQueries);
