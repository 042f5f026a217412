// The download summary by itself: the counts it shows, painted as the
// labels paint them, and the code each of its buttons ends it with.
#include "DialogDriving.h"
#include "MeterOperationFixture.h"

#include "app/meter/CDlgDownloadSummary.h"
#include "platform/ui/MessageBox.h"

namespace meter_testing {
namespace {

using Summary = MeterOperationFixture;

TEST_F(Summary, ShowsTheCountsAndEachButtonEndsWithItsCode)
{
    // Button 0 stands for no click: the handler then closes the window itself, and that row
    // expects the same code as the Cancel button.
    const struct {
        int button; // 0: the window is closed
        int code;
    } cases[] = {{CDlgDownloadSummary::IDC_STORE, platform::ui::IDOK},
                 {CDlgDownloadSummary::IDC_REVIEW, CDlgDownloadSummary::kReview},
                 {CDlgDownloadSummary::IDC_CANCEL, platform::ui::IDCANCEL},
                 {0, platform::ui::IDCANCEL}};
    for (const auto& c : cases) {
        QImage valid, validPainted, invalid, invalidPainted;
        std::string validText, invalidText;
        // The handler runs inside DoModal, while the dialog is open, so texts and pictures are
        // taken here and compared only after the dialog has ended.
        answers->On(CDlgDownloadSummary::IDD, [&](QDialog& dialog) {
            validText = meter_dialogs_testing::Caption(dialog, CDlgDownloadSummary::IDC_VALID);
            invalidText = meter_dialogs_testing::Caption(dialog, CDlgDownloadSummary::IDC_INVALID);
            valid = meter_dialogs_testing::Grab(dialog, CDlgDownloadSummary::IDC_VALID);
            validPainted = meter_dialogs_testing::PaintedLabel(dialog, CDlgDownloadSummary::IDC_VALID, "1234");
            invalid = meter_dialogs_testing::Grab(dialog, CDlgDownloadSummary::IDC_INVALID);
            invalidPainted = meter_dialogs_testing::PaintedLabel(dialog, CDlgDownloadSummary::IDC_INVALID, "7");
            if (c.button)
                meter_dialogs_testing::Click(dialog, c.button);
            else
                dialog.close();
        });
        CDlgDownloadSummary summary(&context, nullptr);
        summary.SetCounts(1234, 7);
        EXPECT_EQ(summary.DoModal(), c.code) << c.button;
        EXPECT_EQ(validText, "1234");
        EXPECT_EQ(invalidText, "7");
        // Two null images compare equal, so without this check a grab that failed on both sides
        // would pass the comparison below.
        ASSERT_FALSE(valid.isNull());
        EXPECT_EQ(valid, validPainted);
        EXPECT_EQ(invalid, invalidPainted);
        // The counts 1234 and 7 must give different pictures; equal ones would mean that the grabs
        // do not show the numbers at all.
        EXPECT_NE(valid, invalid);
    }
    // The answers are shared by all four rounds, so one check after the loop covers every dialog
    // they opened.
    EXPECT_EQ(answers->Unanswered(), 0u);
}

} // namespace
} // namespace meter_testing
