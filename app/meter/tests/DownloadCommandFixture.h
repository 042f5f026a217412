#pragma once
// The meter download through the patient document's download command on
// the open patient (a document of the fixture's patient), with the
// review's corrections answered as a user makes them.
#include "DownloadFixture.h"

#include "app/meter/CDlgEditMeterDataRecord.h"
#include "app/meter/CDlgMeterDataReview.h"
#include "app/shell/views/CDocPatient.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/PelControls.h"
#include "platform/com/Variant.h"

#include <algorithm>
#include <memory>
#include <tuple>

namespace meter_testing {

// The review's answer that acts on it rather than ends it: the first invalid
// row moved to 3 December 2026 10:00, the next one deleted, then accepted.
inline constexpr int kCorrectAndDelete = 100;

class DownloadCommand : public DownloadFixture {
protected:
    void SetUp() override
    {
        DownloadFixture::SetUp();
        if (HasFatalFailure()) return;
        document = std::make_unique<CDocPatient>(&context);
        document->SetAutoDelete(false);
        ASSERT_NO_THROW(document->OpenDocument(PatientId()));
    }

    // A download through the document's command, answered as `list` says.
    void RunCommand(const std::vector<std::pair<std::uint32_t, int>>& list)
    {
        AnswerRun(list);
        EXPECT_TRUE(document->RunCommand(ID_DOWNLOAD_METER));
    }
    // Lines downloaded and stored as they are (summary OK).
    void Stored(const std::vector<std::string>& lines)
    {
        env.meter->setLines(lines);
        RunCommand({{kPrepare, kOk}, {kSummary, kOk}});
        ASSERT_EQ(answers->Unanswered(), 0u);
        env.meter->setLines({});
    }
    // The dialogs shown from run `first` on, without the settings match's.
    std::vector<std::uint32_t> ShownFrom(std::size_t first) const
    {
        const std::vector<std::uint32_t> all = Shown();
        return {all.begin() + static_cast<long>(std::min(first, all.size())), all.end()};
    }
    // The review's answer that corrects the first invalid row and deletes the second.
    void CorrectAndDeleteInTheReview()
    {
        answers->On(kReview, [this](QDialog& shown) {
            auto& review = dynamic_cast<CDlgMeterDataReview&>(shown);
            const std::vector<long> invalid = review.Grid()->GetInvalidRows();
            ASSERT_EQ(invalid.size(), 2u);
            answers->On(CDlgEditMeterDataRecord::IDD, [](QDialog& edit) { EnterDateTime(edit, 2026, 12, 3, 10, 0); });
            review.Grid()->ClearSelection(true);
            review.Grid()->GridWnd::SelectRow(invalid[0], true);
            review.OnEditRecord();
            answers->On(CDlgMeterDataReview::MSG_DELETE_RECORDS, ModalAnswers::EndWith(CDlgOrvMessage::kYes));
            review.Grid()->ClearSelection(true);
            review.Grid()->GridWnd::SelectRow(review.Grid()->GetInvalidRows().at(0), true);
            review.OnDeleteRecords();
            review.OnAccept();
        });
    }
    static void EnterDateTime(QDialog& shown, int year, int month, int day, int hour, int minute)
    {
        namespace DEdit = PelControlsLib::PelDEditDisp;
        auto& edit = dynamic_cast<CDlgEditMeterDataRecord&>(shown);
        for (auto [id, member, value] : {std::tuple{1360, DEdit::Year, year}, std::tuple{1360, DEdit::Month, month},
                                         std::tuple{1360, DEdit::Day, day}, std::tuple{1362, DEdit::Hour, hour},
                                         std::tuple{1362, DEdit::Minute, minute}})
            meter_dialogs_testing::Site(edit, id)->Driver().Put(member, platform::com::Variant(static_cast<SHORT>(value)));
        edit.OnOK();
    }

    // The six counts of the open patient's download staging (valid and
    // invalid readings, parameter and pump records).
    std::vector<std::int32_t> StagedCounts()
    {
        platform::com::ComPtr<VELMETAPATIENTLib::IMeterData> staging;
        EXPECT_EQ(document->GetMetaPatient().As(staging), S_OK);
        std::vector<std::int32_t> counts(6, -1);
        if (staging) {
            EXPECT_EQ(staging->GetDownloadStats(&counts[0], &counts[1], &counts[2], &counts[3], &counts[4], &counts[5]),
                      S_OK);
        }
        return counts;
    }

    std::unique_ptr<CDocPatient> document;
};

} // namespace meter_testing
