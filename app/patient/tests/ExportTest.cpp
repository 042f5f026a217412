// The export command on the real stores and filters, the dialogs answered
// through the modal seam: what the files hold, the folder remembered, the
// failures the user is told of, and the name offered first.
#include "ExportFixture.h"

#include "app/patient/CExport.h"
#include "app/patient/DefaultExportFileName.h"
#include "app/patient/ExExport.h"
#include "app/patient/ImxProgramErrors.h"
#include "platform/com/ComError.h"
#include "platform/sys/Clock.h"

#include <QDialog>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace export_testing;
using namespace VELMETAPATIENTLib;
using ImportExport::testing::FileBytes;
using platform::com::Bstr;
using platform::com::ComPtr;
using platform::sys::MakeDate;
using Part = platform::ui::CFileDialog::Part;

namespace {

constexpr int kContinue = 3, kYes = 4, kNo = 5;
const QString kDialog = QStringLiteral("Export Patient Data");

// A document whose exports run in a child process that cannot write files
// past `limitBytes`, as on a full disk.
class FullDiskDocument : public CDocPatient {
public:
    using Limiter = std::function<HRESULT(const std::function<HRESULT()>&)>;
    FullDiskDocument(S_APP_CONTEXT* context, Limiter limiter) : CDocPatient(context), limiter_(std::move(limiter)) {}
    void Export(VELIMPORTEXPORTLib::IOrvSnapExport* filter, const std::string& fileName,
                VELMETAPATIENTLib::_E_DATE_RANGE range, DATE start, DATE end) override
    {
        const HRESULT hr = limiter_([&]() -> HRESULT {
            try {
                CDocPatient::Export(filter, fileName, range, start, end);
                return S_OK;
            } catch (const platform::com::ComError& error) {
                return error.Code();
            }
        });
        if (FAILED(hr)) platform::com::ThrowComError(hr, "export failed");
    }

private:
    Limiter limiter_;
};

class ExportCommand : public ExportFixture {
protected:
    // Runs the command; the code of the ExExport it threw, if any.
    std::optional<HRESULT> Run()
    {
        try {
            CExport(&context, document.get(), &mainWindow).Export();
        } catch (const ExExport& error) {
            return error.GetCode();
        }
        return std::nullopt;
    }

    // Answers the export dialog: the name typed (empty: the one offered), the
    // test's folder, the exchange-file filter.
    void ChooseInDialog(const QString& typed, const std::function<void()>& afterwards = {})
    {
        answers->Push([=, this](QDialog& dialog) {
            beacon_testing::ChooseFile(typed, QOut(), 2)(dialog);
            if (afterwards) afterwards();
        });
    }
    // Answers the export dialog with the name it offers noted, and Cancel.
    void NoteNameAndCancel(QString* offered)
    {
        answers->Push([offered](QDialog& dialog) {
            auto* files = dynamic_cast<platform::ui::CFileDialog*>(&dialog);
            if (files) *offered = qobject_cast<QLineEdit*>(files->PartWidget(Part::NameField))->text();
            beacon_testing::CancelFile()(dialog);
        });
    }

    QWidget mainWindow;
    platform::sys::ScopedClock clock{MakeDate(2026, 2, 3, 14, 5, 9)};
};

// A document that notes what each export hands the filter.
class NotingDocument : public CDocPatient {
public:
    using CDocPatient::CDocPatient;
    void Export(VELIMPORTEXPORTLib::IOrvSnapExport* filter, const std::string& fileName,
                VELMETAPATIENTLib::_E_DATE_RANGE range, DATE start, DATE end) override
    {
        exported.push_back({fileName, range, start, end});
        CDocPatient::Export(filter, fileName, range, start, end);
    }
    struct Call {
        std::string fileName;
        VELMETAPATIENTLib::_E_DATE_RANGE range;
        DATE start, end;
    };
    std::vector<Call> exported;
};

std::string GoldenPath(const std::string& name)
{
    return std::string(std::getenv("BEACON_SOURCE_DIR")) + "/app/patient/tests/golden/" + name;
}

// One export per range: the exchange file brings the patient back, the
// comma-separated file is the golden one, the filter gets the store's dates.
struct RangeCase {
    const char* name;
    VELMETAPATIENTLib::_E_DATE_RANGE range;
    const char* golden;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

const RangeCase kRanges[] = {
    {"AllData", VELORVIADATALib::DATERANGE_ALL, "export-all.csv"},
};

class ExportRange : public ExportCommand, public ::testing::WithParamInterface<RangeCase> {
protected:
    // The patient's readings as the store gives them for the range.
    std::vector<std::pair<DATE, double>> Readings(std::uint32_t id, VELMETAPATIENTLib::_E_DATE_RANGE range, DATE& start,
                                                  DATE& end)
    {
        auto exportData = OpenPatient<IExportData>(id);
        _S_DIARY_DATA* diary = nullptr;
        std::int32_t count = 0;
        EXPECT_EQ(exportData->GetExportDiaryData(range, &start, &end, &diary, &count), S_OK);
        std::vector<std::pair<DATE, double>> out;
        for (std::int32_t i = 0; diary && i < count; ++i)
            // Minutes and whole mg/dL: what the exchange file keeps.
            out.emplace_back(std::round(diary[i].dtDateTime * 1440), std::round(diary[i].bGValue));
        CoTaskMemFree(diary);
        return out;
    }
};

TEST_P(ExportRange, FilesHoldThePatientOfTheRange)
{
    const RangeCase& c = GetParam();
    const std::uint32_t id = FullPatient();
    ASSERT_NE(id, 0u);
    std::vector<_S_DIARY_DATA> readings;
    for (int n = 0; n < 6; ++n) readings.push_back(FullReading(MakeDate(2026, 1, 4 + 5 * n, 7 + n, 15, 0), n));
    AddReadings(id, readings, {Parameter(MakeDate(2026, 1, 20, 9, 0, 0), VELORVIADATALib::PARAM_HBA1C, 6.9)});
    auto* noting = new NotingDocument(&context);
    document.reset(noting);
    Open(id);
    ChooseInDialog("");
    answers->Push([this](QDialog& dialog) { beacon_testing::ChooseFile("", QOut(), 1)(dialog); });
    EXPECT_EQ(Run(), std::nullopt);
    EXPECT_EQ(Run(), std::nullopt);
    EXPECT_EQ(answers->Unanswered(), 0u);
    const std::vector<NotingDocument::Call> calls = noting->exported;
    EXPECT_EQ(ErrorLog(), "") << ErrorLog();
    EXPECT_EQ(StoredExportFolder(), Out());

    // The filter got the range and the dates the store gives for it.
    DATE start = 0, end = 0;
    const auto expected = Readings(id, c.range, start, end);
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& call : calls) {
        EXPECT_EQ(call.range, c.range);
        EXPECT_EQ(call.start, start);
        EXPECT_EQ(call.end, end);
    }

    // The exchange file brings the profile and the readings back into a
    // database without the patient; the file keeps 16 characters of the
    // patient ID, 9 of the postal code, no middle initial and no seconds.
    const std::string kjf = OutFile("JO'Brien.kjf");
    ASSERT_EQ(calls[0].fileName, kjf);
    PatientTexts source = Info(OpenPatient<IPatient>(id).Get());
    document.reset();
    ASSERT_EQ(Create<IAllPatients>(CLSID_CoAllPatients)->DeletePatient(id), S_OK);
    const std::uint32_t copy = ImportIntoNewPatient(kjf);
    ASSERT_NE(copy, 0u);
    const PatientTexts back = Info(OpenPatient<IPatient>(copy).Get());
    source.texts[0].resize(16);
    source.texts[3].clear();
    source.texts[9].resize(9);
    EXPECT_EQ(back.texts, source.texts);
    EXPECT_EQ(back.born, source.born);
    DATE copyStart = 0, copyEnd = 0;
    EXPECT_EQ(Readings(copy, VELORVIADATALib::DATERANGE_ALL, copyStart, copyEnd), expected);

    // The comma-separated file, its first line naming the file without its folder.
    const std::string csv = OutFile("JO'Brien.csv");
    ASSERT_EQ(calls[1].fileName, csv);
    std::string written = FileBytes(csv);
    for (std::string::size_type at; (at = written.find(Out() + "/")) != std::string::npos;)
        written.erase(at, Out().size() + 1);
    if (std::getenv("BEACON_WRITE_GOLDEN")) std::ofstream(GoldenPath(c.golden), std::ios::binary) << written;
    EXPECT_EQ(written, FileBytes(GoldenPath(c.golden))) << "golden file " << c.golden;
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportRange, ::testing::ValuesIn(kRanges),
                         [](const auto& info) { return std::string(info.param.name); });

// Failures and refusals of one export, each told to the user as the table says.
struct FailureCase {
    const char* name;
    const char* typed;        // the name typed into the dialog ("" keeps ASmith)
    const char* existing;     // a file there before, with this content; nullptr for none
    bool becomesFolder;       // the chosen target turns out to be a folder
    bool readings;            // the patient has diary readings
    bool fullDisk;            // the export runs where files cannot grow
    std::vector<int> replies; // to the messages, in order
    bool offeredAgain;        // the dialog shows again (and is cancelled)
    std::vector<QString> titles;
    std::optional<HRESULT> thrown;
    std::vector<const char*> logged; // texts of the error log, in order
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

const FailureCase kFailures[] = {
    {"NoToOverwriteOffersTheSameNameAgain",
     "",
     "an earlier export",
     false,
     true,
     false,
     {kNo},
     true,
     {kDialog, "Export", kDialog},
     std::nullopt,
     {}},
    {"AnEmptyRangeIsRefusedAndTheFolderKept",
     "",
     nullptr,
     false,
     false,
     false,
     {kContinue},
     true,
     {kDialog, "Export", kDialog},
     std::nullopt,
     {}},
    {"AnUnknownExtensionHasNoModule",
     "ASmith.txt",
     nullptr,
     false,
     true,
     false,
     {kContinue},
     false,
     {kDialog, "Export"},
     E_IMX_NO_EXPORT_MODULE,
     {"ExExport in CExport::SelectExportFile", "ExExport in CDocPatient::OnExportPatientData"}},
    {"AFolderAsTargetIsDenied",
     "",
     nullptr,
     true,
     true,
     false,
     {kYes, kContinue},
     false,
     {kDialog, "Export", "Write Error"},
     VELIMPORTEXPORTLib::E_IMX_ACCESS_DENIED,
     {"_com_error in CDocPatient::Export", "ExExport in CDocPatient::OnExportPatientData"}},
    {"AFullDiskLeavesTheEarlierFile",
     "",
     "an earlier export",
     false,
     true,
     true,
     {kYes, kContinue},
     false,
     {kDialog, "Export", "Export"},
     VELIMPORTEXPORTLib::E_IMX_WRITE,
     {"_com_error in CDocPatient::Export", "Error writing to Export file.  Check for disk full."}},
};

class ExportFailure : public ExportCommand, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ExportFailure, TellsTheUserAndLeavesTheTargetAlone)
{
    const FailureCase& c = GetParam();
    const std::uint32_t id = StoredPatientId("Smith");
    ASSERT_NE(id, 0u);
    std::vector<_S_DIARY_DATA> readings;
    if (c.readings)
        for (int n = 0; n < (c.fullDisk ? 400 : 3); ++n)
            readings.push_back(FullReading(MakeDate(2026, 1, 1, 0, 0, 0) + n / 24.0, n));
    // A ketone reading alone is no data to export.
    AddReadings(id, readings, {Parameter(MakeDate(2026, 1, 5, 9, 0, 0), VELORVIADATALib::PARAM_KETONES, 1)});
    if (c.fullDisk)
        document = std::make_unique<FullDiskDocument>(
            &context, [](const std::function<HRESULT()>& call) { return WithFileSizeLimit(16384, call); });
    Open(id);
    const std::string typed = *c.typed ? c.typed : "ASmith.kjf";
    const std::string target = OutFile(typed);
    if (c.existing) std::ofstream(target) << c.existing;

    ChooseInDialog(c.typed, [&] {
        if (c.becomesFolder) std::filesystem::create_directory(target);
    });
    for (int reply : c.replies) answers->Push(platform::ui::ModalAnswers::EndWith(reply));
    QString offeredAgain;
    if (c.offeredAgain) NoteNameAndCancel(&offeredAgain);

    const std::optional<HRESULT> thrown = Run();
    if (c.fullDisk) // the storage layer may tell the full disk itself
        EXPECT_TRUE(thrown == c.thrown || thrown == STG_E_MEDIUMFULL) << std::hex << thrown.value_or(0);
    else
        EXPECT_EQ(thrown, c.thrown);

    EXPECT_EQ(answers->Titles(), c.titles);
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_EQ(answers->Waiting(), 0u);
    if (c.offeredAgain) {
        EXPECT_EQ(offeredAgain, "ASmith");
    }
    if (c.existing) {
        EXPECT_EQ(FileBytes(target), c.existing);
    }
    if (!c.existing && !c.becomesFolder) {
        EXPECT_FALSE(std::filesystem::exists(target));
    }
    // The folder is remembered once a file was chosen and confirmed.
    EXPECT_EQ(StoredExportFolder() == Out(), c.replies.front() != kNo);
    std::string::size_type at = 0;
    for (const char* text : c.logged) {
        at = ErrorLog().find(text, at);
        EXPECT_NE(at, std::string::npos) << text << " in\n" << ErrorLog();
    }
    if (c.logged.empty()) {
        EXPECT_EQ(ErrorLog(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

struct NameCase {
    const char* name;
    const char* first;
    const char* last;
    const char* offered;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

const NameCase kNames[] = {
    {"FirstInitialAndLastName", "Ann", "Smith", "ASmith"},
    {"NoFirstNameCutsTheLastAtEight", "", "Smithsonian", "Smithson"},
    {"EachLetterCountsOne", "\u00c5sa", "\u00d6berg-Lindstr\u00f6m", "\u00c5\u00d6berg-L"},
    {"NonAsciiLastNameCutAtEightLetters", "", "M\u00fcller\u00df\u00f6\u00e4\u00fc", "M\u00fcller\u00df\u00f6"},
    {"ASlashCannotLeaveTheFolder", "", "/x", "_x"},
    {"DotsCannotHideTheFile", "", "..", "_."},
    {"AColonIsReplaced", "", "a:b", "a_b"},
    {"EveryUnsafeCharacterIsReplaced", "W", "a\\b*c?\"<", "Wa_b_c__"},
};

class DefaultName : public ::testing::TestWithParam<NameCase> {};

TEST_P(DefaultName, IsShortAndSafe)
{
    EXPECT_EQ(DefaultExportFileName(GetParam().first, GetParam().last), GetParam().offered);
}

INSTANTIATE_TEST_SUITE_P(Cases, DefaultName, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
