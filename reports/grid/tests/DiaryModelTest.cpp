// The diary report's model on the fixture patient: no diary, unit labels,
// ranges and adding, value texts.
#include "reports/grid/tests/DiaryFixture.h"

#include "platform/com/ComError.h"
#include "platform/db/DbInterfaces.h"
#include "platform/db/Recordset.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

using namespace VELMETAPATIENTLib;
using namespace VELORVIADATALib;
using diary_testing::DiaryFixture;
namespace com = platform::com;

namespace {

// A patient object that offers no interface beyond IUnknown.
class BarePatient : public IUnknown {
public:
    // Any interface other than IUnknown is refused with a null pointer and E_NOINTERFACE, which is
    // how the model comes to see a patient without a diary.
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        *out = iid == IID_IUnknown ? static_cast<IUnknown*>(this) : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    // The counts are fixed and Release frees nothing, so the object's lifetime rests with whoever
    // created it, and it must outlast every holder.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
};

// Runs the call and turns a thrown ComError into its HRESULT, so that a test can compare it. An
// empty result means that nothing was thrown; exceptions of other types pass through.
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

// The fixture patient whose diary holds `rows` rows for deleting: every other
// call goes to the patient's own diary, a delete works on the rows as the
// store does (at most 32,767 indexes a call, each naming a row once; a call
// that breaks a rule deletes nothing).
class DiaryOfManyRows final : public IDiaryData {
public:
    // The patient is kept as a plain pointer without a reference, so it must outlive this object.
    // Its own diary is fetched once here and serves the forwarded calls.
    DiaryOfManyRows(IMetaPatient* patient, std::uint32_t count) : rows(count), patient_(patient)
    {
        // Each row holds its own starting number, so after deletions the values left show which
        // rows went, not merely how many.
        std::iota(this->rows.begin(), this->rows.end(), 0u);
        patient_->QueryInterface(IDiaryData::Iid, own_.ReleaseAndGetVoidAddress());
    }
    // Only the diary interface is replaced. Every other interface comes from the real patient, so
    // the model can still reach the rest of it.
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IDiaryData::Iid) {
            *out = static_cast<IDiaryData*>(this);
            return S_OK;
        }
        return patient_->QueryInterface(iid, out);
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    // This and the other forwarded calls work on the patient's stored diary and know nothing of
    // `rows`; a recordset fetched here does not reflect deletions made below.
    HRESULT AddNewMeas(_S_DIARY_DATA* m, std::int32_t* i, _E_MERGE e, std::int32_t* x) override
    {
        return own_->AddNewMeas(m, i, e, x);
    }
    // Indexes are positions at the time of the call, and the whole request is checked before a row
    // is touched. A caller that splits a selection must allow for the shift: once row 4 is gone,
    // the former row 5 is row 4.
    HRESULT DeleteRecords(std::uint32_t* indexes, std::int16_t count) override
    {
        // The sign is tested before the cast to an unsigned size. A count of 32,768 squeezed into
        // 16 bits arrives as -32,768 and is refused here.
        if (count < 1 || static_cast<std::size_t>(count) > rows.size()) return E_INVALIDARG;
        std::vector<std::uint32_t> asked(indexes, indexes + count);
        // Descending order puts the largest index in front, so one comparison checks the range of
        // all of them, and it brings duplicates side by side for adjacent_find.
        std::sort(asked.begin(), asked.end(), std::greater<>());
        if (asked.front() >= rows.size() || std::adjacent_find(asked.begin(), asked.end()) != asked.end())
            return E_INVALIDARG;
        // Rows are dropped by position, not by value, since the two differ after an earlier
        // delete. With rows {0, 1, 2, 3} and indexes {3, 1} the flags are no, yes, no, yes, and
        // {0, 2} stays. The counter is captured by reference so that copies of the predicate share
        // it.
        std::vector<bool> gone(rows.size());
        for (const std::uint32_t index : asked) gone[index] = true;
        std::size_t at = 0;
        rows.erase(std::remove_if(rows.begin(), rows.end(), [&](std::uint32_t) { return gone[at++]; }), rows.end());
        return S_OK;
    }
    HRESULT GetRecordset(_E_DATE_RANGE r, DATE* s, DATE* e, IUnknown** set) override
    {
        return own_->GetRecordset(r, s, e, set);
    }
    HRESULT GetDefaultMeas(_S_DIARY_DATA* m) override { return own_->GetDefaultMeas(m); }
    HRESULT UpdateRecord(std::uint32_t i, _S_DIARY_DATA* m) override { return own_->UpdateRecord(i, m); }
    HRESULT GetRecordIndex(DATE d, std::int32_t* i) override { return own_->GetRecordIndex(d, i); }
    HRESULT ValidateMeas(_S_DIARY_DATA* m, _S_DIARY_DATA_VALIDATION* v) override { return own_->ValidateMeas(m, v); }
    HRESULT GetValidationCriteria(_S_DIARY_DATA_CRITERIA* c) override { return own_->GetValidationCriteria(c); }

    std::vector<std::uint32_t> rows; // the original number of each row left, in order

private:
    IMetaPatient* patient_;
    com::ComPtr<IDiaryData> own_;
};

using DiaryModel = DiaryFixture;

TEST_F(DiaryModel, APatientWithoutDiaryGivesNoRecordsAndRefusesEdits)
{
    static BarePatient bare; // outlives the model, which holds it
    model->PutMetaPatient(com::ComPtr<IUnknown>(&bare));
    // Reading without a diary yields an empty result quietly, whereas each of the three edits
    // below must raise E_POINTER.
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
    // Now() is taken after the range was read, so an end fixed at the moment of the query could
    // already fall short here.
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
    // A DATE counts days, with the time as the fraction. This record lies two weeks past the
    // requested end of first + 6.
    record.dtDateTime = first + 20 + 0.5; // 21 January 2024, 12:00
    record.bGValue = 120;
    record.eMealTag = TMBLK_BEFORE_LUNCH;
    model->AddRecord(record, MERGE_UNKNOWN);
    DATE newStart = 0, newEnd = 0;
    model->GetDateRange(range, newStart, newEnd);
    EXPECT_EQ(range, DATERANGE_RANGE);
    EXPECT_EQ(newStart, start);
    // The end must reach the record at first + 20.5 but stay before the next midnight, first + 21.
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
    // Days count from 1 for Sunday; 0 and 8 lie just outside the week and give an empty text.
    EXPECT_EQ(model->GetDayAbbrev(1), "Sun");
    EXPECT_EQ(model->GetDayAbbrev(0), "");
    EXPECT_EQ(model->GetDayAbbrev(8), "");
    EXPECT_EQ(model->GetEventText(EVNT_NONE), "(None)");
}

// The name also becomes the test's suffix, so it must be unique and made of characters that
// GoogleTest accepts.
struct ManyRowsCase {
    const char* name;
    std::uint32_t rows;
    std::vector<std::uint32_t> selected; // in the order the user selected them
};

void PrintTo(const ManyRowsCase& c, std::ostream* os) { *os << c.name; }

// `count` is the number of entries, not the end: Range(1, 40000, 2) gives 1, 3, 5 up to 79,999.
std::vector<std::uint32_t> Range(std::uint32_t first, std::uint32_t count, std::uint32_t step = 1)
{
    std::vector<std::uint32_t> indexes;
    for (std::uint32_t i = 0; i < count; ++i) indexes.push_back(first + i * step);
    return indexes;
}

class DiaryDeleting : public DiaryFixture, public ::testing::WithParamInterface<ManyRowsCase> {};

// Every selected row goes, however many: the store's 16-bit count is no
// limit of the grid's selection.
TEST_P(DiaryDeleting, DeletesEverySelectedRowAndNoOther)
{
    const ManyRowsCase& c = GetParam();
    static DiaryOfManyRows* diary = nullptr; // outlives the model, which holds it
    // The previous case's diary is freed only now, so it stayed alive through that case's
    // teardown.
    delete diary;
    diary = new DiaryOfManyRows(fixture->Patient(), c.rows);
    model->PutMetaPatient(com::ComPtr<IUnknown>(static_cast<IDiaryData*>(diary)));
    ASSERT_TRUE(model->HasDiary());
    EXPECT_EQ(Raised([&] { model->DeleteRecords(c.selected); }), std::nullopt);
    // The expected rows are worked out in ascending order, whatever the order of selection.
    std::vector<bool> selected(c.rows);
    for (const std::uint32_t row : c.selected) selected[row] = true;
    std::vector<std::uint32_t> kept;
    for (std::uint32_t row = 0; row < c.rows; ++row)
        if (!selected[row]) kept.push_back(row);
    EXPECT_EQ(diary->rows.size(), kept.size());
    EXPECT_TRUE(diary->rows == kept) << "exactly the rows not selected stay, in order";
}

// The sizes surround the 16-bit limit: 32,767 fits one call, 32,768 needs two, and 65,537 needs
// three. Cut to 16 bits, 65,537 would become 1, a valid count that deletes a single row without an
// error.
INSTANTIATE_TEST_SUITE_P(Table, DiaryDeleting,
                         ::testing::Values(ManyRowsCase{"One", 10, {4}}, ManyRowsCase{"AllOfAFew", 3, {2, 0, 1}},
                                           ManyRowsCase{"TheMostOneCallTakes", 40000, Range(100, 32767)},
                                           ManyRowsCase{"OneMoreThanOneCallTakes", 40000, Range(100, 32768)},
                                           ManyRowsCase{"ScatteredOverTwoCalls", 90000, Range(1, 40000, 2)},
                                           ManyRowsCase{"SixtyFiveThousandFiveHundredAndThirtySeven", 70000,
                                                        Range(0, 65537)},
                                           ManyRowsCase{"AllOfManyFromTheBottomUp", 70000,
                                                        [] {
                                                            std::vector<std::uint32_t> all = Range(0, 70000);
                                                            std::reverse(all.begin(), all.end());
                                                            return all;
                                                        }()}),
                         [](const auto& info) { return info.param.name; });

} // namespace
