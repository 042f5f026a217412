#pragma once
// What the meter download's tests stand on: the meter operations' fixture
// with the simulated Solenne as the patient's own meter "Bedside", the
// report library and the patient in the program's language, dialogs
// answered in order, and the patient's rows as the database holds them.
#include "DialogDriving.h"
#include "MeterOperationFixture.h"

#include "app/meter/CDlgDownloadSummary.h"
#include "app/meter/CDlgPrepareMeter.h"
#include "VelReport/VelReport.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/ui/MessageBox.h"

#include <QDate>
#include <QDateTime>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace meter_testing {

inline constexpr std::uint32_t kPrepare = 1004, kConnection = 1005, kReview = 1013, kSummary = 1018;
inline constexpr std::uint32_t kNoData = 0x4F2F0018, kOverlap = 0x4F2F0002, kRetry = 0x4F2F001E,
                               kNotMerged = 0x4F2F0031;
inline constexpr int kOk = platform::ui::IDOK, kCancelled = platform::ui::IDCANCEL;
// A dialog the program's end closed (a shutdown, a logout): no button pressed.
inline constexpr int kEndOfProgram = 0;

// An OLE date as "yyyy-MM-dd hh:mm:ss".
inline std::string DateText(double oleDate)
{
    const auto seconds = static_cast<qint64>(std::llround(oleDate * 86400.0));
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addSecs(seconds).toString("yyyy-MM-dd hh:mm:ss").toStdString();
}

class DownloadFixture : public MeterOperationWithRegistry {
protected:
    void SetUp() override
    {
        MeterOperationWithRegistry::SetUp();
        if (HasFatalFailure()) return;
        // The report library speaks the program's language, as the program sets it at start-up.
        ASSERT_NE(VelReport::SetLocale(1033), 0);
        // The patient speaks the program's language, as the document sets it when it opens one.
        platform::com::ComPtr<ILocale> locale;
        ASSERT_EQ(env.patient.As(locale), S_OK);
        ASSERT_NO_THROW(context.ApplyLocale(locale.Detach()));
        Solenne(1);
        AddMeter("Bedside", kSolenneModel, kSolenneSerial);
    }

    // Queues the answers in order: the preparation's choice and OK or
    // Cancel, the summary's code (its counts noted in `counts`), the
    // connection left to run, any other dialog ended with its code; any
    // dialog but the connection left by the program's end (kEndOfProgram).
    void Answer(const std::vector<std::pair<std::uint32_t, int>>& list)
    {
        for (const auto& [id, code] : list) {
            if (code == kEndOfProgram && id != kConnection)
                answers->On(id, ModalAnswers::EndedByTheProgramsEnd());
            else if (id == kPrepare)
                answers->On(id, [code](QDialog& dialog) {
                    meter_dialogs_testing::Click(dialog, 209);
                    meter_dialogs_testing::Click(dialog, code == kOk ? CDlgPrepareMeter::IDC_OK
                                                                     : CDlgPrepareMeter::IDC_CANCEL);
                });
            else if (id == kSummary)
                answers->On(id, [code, this](QDialog& dialog) {
                    counts.push_back(
                        meter_dialogs::Caption(meter_dialogs::Find(dialog, CDlgDownloadSummary::IDC_VALID)) + "/" +
                        meter_dialogs::Caption(meter_dialogs::Find(dialog, CDlgDownloadSummary::IDC_INVALID)));
                    dialog.done(code);
                });
            else if (id == kConnection)
                answers->On(id, ModalAnswers::RunEvents());
            else
                answers->On(id, ModalAnswers::EndWith(code));
        }
    }
    // The same with a connection after each preparation answered OK.
    void AnswerRun(const std::vector<std::pair<std::uint32_t, int>>& list)
    {
        std::vector<std::pair<std::uint32_t, int>> full;
        for (const auto& answer : list) {
            full.push_back(answer);
            if (answer.first == kPrepare && answer.second == kOk) full.push_back({kConnection, 0});
        }
        Answer(full);
    }

    // Rows of a query on the patient's database, each row's columns joined
    // by "|" (a DateTime column as its date text).
    std::vector<std::string> Rows(const std::string& query) const
    {
        auto database = platform::db::Connection::create();
        database->open(env.Database().DatabasePath());
        auto set = platform::db::Recordset::create();
        set->open(query, database, platform::db::CursorType::Static, platform::db::LockType::ReadOnly,
                  platform::db::CommandType::Text);
        std::vector<std::string> rows;
        for (; !set->eof(); set->moveNext()) {
            std::string row;
            for (int column = 0; column < set->fieldCount(); ++column) {
                const platform::db::Value& value = set->value(column);
                row += (column ? "|" : "") +
                       (set->fieldInfo(column).name == "DateTime" ? DateText(value.toDouble()) : value.toText());
            }
            rows.push_back(row);
        }
        return rows;
    }
    // The diary rows: time, reading, carbohydrates in grams, the first two
    // insulins with their doses, the events; in time order.
    std::vector<std::string> StoredDiary() const
    {
        return Rows("SELECT DateTime, BgValue, CarbValue, Insulin1, Dose1, Insulin2, Dose2, EventA, EventB "
                    "FROM DIARY_DATA ORDER BY DateTime, BgValue");
    }
    // The parameter rows: time, category, value; in time order.
    std::vector<std::string> StoredParameters() const
    {
        return Rows("SELECT DateTime, MeasCategory, ParamValue FROM PARAMETER_DATA ORDER BY DateTime, MeasCategory");
    }

    // The dialogs shown, without the settings match's.
    std::vector<std::uint32_t> Shown() const
    {
        std::vector<std::uint32_t> ids;
        for (std::uint32_t id : answers->RunIds())
            if (id < 1008 || id > 1012) ids.push_back(id);
        return ids;
    }

    std::vector<std::string> counts; // "valid/invalid" as each summary showed them
};

} // namespace meter_testing
