// The diary report's model on the fixture patient: no diary, unit labels,
// ranges and adding, value texts.
#include "reports/grid/tests/DiaryFixture.h"

#include "platform/com/ComError.h"
#include "platform/db/DbInterfaces.h"
#include "platform/db/Recordset.h"

#include <optional>

using namespace VELMETAPATIENTLib;
using namespace VELORVIADATALib;
using diary_testing::DiaryFixture;
namespace com = platform::com;

namespace {

// A patient object that offers no interface beyond IUnknown.
class BarePatient : public IUnknown {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        *out = iid == IID_IUnknown ? static_cast<IUnknown*>(this) : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
};

template <class Call>
std::optional<HRESULT> Raised(Call call)
{
    try {
        call();
    } catch (const com::ComError& e) {
        return e.Code();
    }
    return std::nullopt;
}

using DiaryModel = DiaryFixture;

TEST_F(DiaryModel, APatientWithoutDiaryGivesNoRecordsAndRefusesEdits)
{
    static BarePatient bare; // outlives the model, which holds it
    model->PutMetaPatient(com::ComPtr<IUnknown>(&bare));
    EXPECT_FALSE(model->HasDiary());
    EXPECT_FALSE(model->GetRecordset());
    _S_DIARY_DATA record{};
    record.dtDateTime = beacon::testing::FixturePatient::kFirstDay + 400;
    EXPECT_EQ(Raised([&] { model->AddRecord(record, MERGE_UNKNOWN); }), E_POINTER);
    EXPECT_EQ(Raised([&] { model->UpdateRecord(0, record); }), E_POINTER);
    EXPECT_EQ(Raised([&] { model->DeleteRecords({0}); }), E_POINTER);
}

TEST_F(DiaryModel, UnitLabelsReadUnknownRatherThanNothingAfterAFailure)
{
    EXPECT_EQ(model->GetUnitLabels(), (std::pair<std::string, std::string>("mg/dL", "g")));
    CRptCmnDiaryData uninitialised; // no measurement object: every unit call fails
    EXPECT_EQ(uninitialised.GetUnitLabels(), (std::pair<std::string, std::string>("???", "???")));
}

TEST_F(DiaryModel, AllRecordsReachToNowAndTheTitleIsTheReportName)
{
    ASSERT_TRUE(model->GetRecordset());
    _E_DATE_RANGE range{};
    DATE start = 0, end = 0;
    model->GetDateRange(range, start, end);
    EXPECT_EQ(range, DATERANGE_ALL);
    EXPECT_GE(end, platform::sys::Now());
    EXPECT_EQ(model->GetRecordCount(), fixture->Readings());
    EXPECT_EQ(model->GetTitle(), std::optional<std::string>("Diary Data"));
}

TEST_F(DiaryModel, ARecordAfterACustomRangeMovesItsEnd)
{
    const DATE first = beacon::testing::FixturePatient::kFirstDay;
    model->PutDateRange(DATERANGE_RANGE, first, first + 6);
    _E_DATE_RANGE range{};
    DATE start = 0, end = 0;
    model->GetDateRange(range, start, end);
    _S_DIARY_DATA record = model->GetDefaultRecord();
    record.dtDateTime = first + 20 + 0.5; // 21 January 2024, 12:00
    record.bGValue = 120;
    record.eMealTag = TMBLK_BEFORE_LUNCH;
    model->AddRecord(record, MERGE_UNKNOWN);
    DATE newStart = 0, newEnd = 0;
    model->GetDateRange(range, newStart, newEnd);
    EXPECT_EQ(range, DATERANGE_RANGE);
    EXPECT_EQ(newStart, start);
    EXPECT_GE(newEnd, record.dtDateTime);
    EXPECT_LT(newEnd, first + 21);
}

TEST_F(DiaryModel, ValueTexts)
{
    const struct {
        double value;
        const char* text;
    } bg[] = {{0, ""}, {180, "180"}, {69, "69"}};
    for (const auto& c : bg) EXPECT_EQ(model->FormatBGValue(c.value, MTRANGE_IN_RANGE, true), c.text) << c.value;
    EXPECT_EQ(CRptCmnDiaryData::FormatTwoDigits(5), "05");
    EXPECT_EQ(CRptCmnDiaryData::FormatTwoDigits(45), "45");
    EXPECT_EQ(model->GetDayAbbrev(1), "Sun");
    EXPECT_EQ(model->GetDayAbbrev(0), "");
    EXPECT_EQ(model->GetDayAbbrev(8), "");
    EXPECT_EQ(model->GetEventText(EVNT_NONE), "(None)");
}

} // namespace
