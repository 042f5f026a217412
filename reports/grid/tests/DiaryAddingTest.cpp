// Adding a record the user entered to the fixture patient's diary: a free
// time stores it without a question; the same reading at an occupied time
// with other details asks whether the new record replaces the stored one,
// and only Yes changes what is stored.
#include "reports/grid/tests/DiaryFixture.h"

#include "reports/grid/src/StoreNewDiaryRecord.h"

#include "app/shell/tests/PelControlsRegistration.h"
#include "platform/ui/ModalAnswers.h"
#include "testing/KeyAnswers.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

using namespace VELMETAPATIENTLib;
using diary_testing::DiaryFixture;
namespace ui = platform::ui;

namespace {

constexpr std::uint32_t kOverlapQuestion = 0x4F2F0002;
// Yes, No and Help, opening on No: Yes replaces a stored record.
constexpr std::uint32_t kYesNoHelpOnNo = 0x113;
// An answer given by Enter alone on the button the question opens on.
constexpr int kEnterAlone = -100;

struct AddCase {
    const char* name;
    bool occupiedTime;
    std::optional<int> answer; // to the overlap question, when one is expected
    bool changed;              // reported to the caller
    bool newValueStored;       // the record at that time holds the new carbohydrates
    long addedRows;
};

const AddCase kCases[] = {
    {"AtAFreeTimeWithoutAsking", false, std::nullopt, true, true, 1},
    {"AtAnOccupiedTimeYesReplaces", true, 4, true, true, 0},
    {"AtAnOccupiedTimeNoKeepsTheStoredRecord", true, 5, false, false, 0},
    {"AtAnOccupiedTimeClosingKeepsTheStoredRecord", true, 2, false, false, 0},
    {"AtAnOccupiedTimeEnterAloneKeepsTheStoredRecord", true, kEnterAlone, false, false, 0},
};

// The question's buttons are the program's push-button controls.
class DiaryAdding : public DiaryFixture, public ::testing::WithParamInterface<AddCase> {
protected:
    void SetUp() override
    {
        shell_testing::RegisterControls();
        DiaryFixture::SetUp();
    }
};

TEST_P(DiaryAdding, StoresOrKeepsAsAnswered)
{
    const AddCase& c = GetParam();
    ASSERT_TRUE(model->GetRecordset());
    const long before = model->GetRecordCount();
    const _S_DIARY_DATA stored = model->ReadRecord(0);
    ASSERT_GT(stored.bGValue, 0.0); // only readings can clash
    // The same reading with other carbohydrates: the store sees a clash at
    // the stored record's time, not the same record again.
    _S_DIARY_DATA record = stored;
    record.dCarbValue = stored.dCarbValue + 17;
    // 3:17 AM on the stored record's day holds no fixture record.
    if (!c.occupiedTime) record.dtDateTime = std::floor(stored.dtDateTime) + (3 * 60 + 17) / 1440.0;
    const DATE when = record.dtDateTime;

    bool changed = false;
    {
        ui::ScopedModalAnswers answers;
        if (c.answer)
            answers->Push(*c.answer == kEnterAlone ? beacon_testing::PressKey(Qt::Key_Return)
                                                   : ui::ModalAnswers::EndWith(*c.answer));
        changed = StoreNewDiaryRecord(*model, record, nullptr);
        EXPECT_EQ(answers->Runs().size(), c.answer ? 1u : 0u);
        if (c.answer && !answers->Runs().empty()) {
            EXPECT_EQ(answers->Runs()[0].id, kOverlapQuestion);
            EXPECT_EQ(answers->Runs()[0].type, kYesNoHelpOnNo);
        }
        EXPECT_EQ(answers->Unanswered(), 0u);
    }
    EXPECT_EQ(changed, c.changed);

    ASSERT_TRUE(model->GetRecordset());
    EXPECT_EQ(model->GetRecordCount(), before + c.addedRows);
    const _S_DIARY_DATA now = model->ReadRecord(model->GetRecordIndex(when));
    EXPECT_EQ(now.dtDateTime, when);
    EXPECT_DOUBLE_EQ(now.dCarbValue, c.newValueStored ? record.dCarbValue : stored.dCarbValue);
}

INSTANTIATE_TEST_SUITE_P(Table, DiaryAdding, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<AddCase>& info) { return std::string(info.param.name); });

} // namespace
