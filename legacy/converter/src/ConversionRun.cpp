#include "ConversionRun.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "NumberHelpers.h"
#include "SingleTableLayout.h"
#include "TableCheck.h"
#include "VelKjfFile/KjfFileWriter.h"
#include "VelKjfFormat/FormatError.h"
#include "platform/legacydb/EngineCodes.h"
#include "platform/legacydb/LegacyDatabase.h"
#include "platform/locale/Locale.h"
#include "platform/sys/Clock.h"

namespace VelKjfConv {

namespace {

bool IsFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

std::int64_t RowCount(platform::legacydb::LegacyDatabase& database, const char* table) {
    std::unique_ptr<platform::legacydb::Answer> answer;
    if (database.Query("SELECT COUNT(*) FROM {0}", {table}, {}, answer) != platform::legacydb::kOk) return 0;
    platform::legacydb::Row row;
    return answer->NextRow(row) == platform::legacydb::kOk ? platform::legacydb::AsInteger(row.at(0)) : 0;
}

} // namespace

ConversionRun::ConversionRun(RunSinks sinks) : sinks_(std::move(sinks)) {}

void ConversionRun::Log(const std::string& line) const {
    if (sinks_.log) sinks_.log(line);
}

std::string ConversionRun::ExchangeFileName(const SYSTEMTIME& day, platform::locale::LCID locale) {
    std::string month = platform::locale::GetLocaleInfo(locale, platform::locale::AbbrevMonthNameItem(day.wMonth));
    char dayText[8];
    std::snprintf(dayText, sizeof dayText, "%02d", static_cast<int>(day.wDay));
    return month + "_" + dayText + ".KJF";
}

RunOutcome ConversionRun::Run(const std::string& inputFolder, const std::string& outputFolder, int gramsPerUnit,
                              platform::locale::LCID locale) {
    Log("run: start, input " + inputFolder + ", output " + outputFolder + ", factor " + std::to_string(gramsPerUnit));
    if (!IsFolder(inputFolder)) {
        sinks_.message(11, {});
        Log("run: refused, input folder empty or missing (text 11)");
        return RunOutcome::Refused;
    }
    if (!IsFolder(outputFolder)) {
        sinks_.message(12, {});
        Log("run: refused, output folder empty or missing (text 12)");
        return RunOutcome::Refused;
    }
    path_ = (std::filesystem::path(outputFolder) / ExchangeFileName(platform::sys::GetLocalTime(), locale)).string();
    std::error_code ec;
    if (std::filesystem::exists(path_, ec) && !sinks_.confirmOverwrite()) {
        Log("run: refused, " + path_ + " exists and is kept (text 14: No)");
        return RunOutcome::Refused;
    }
    sinks_.state(17);
    sinks_.patientShown("", 0);

    VelKjfFile::KjfFileWriter writer;
    try {
        writer.Create(path_);
    } catch (const VelKjfFormat::FormatError& error) {
        sinks_.message(46, {"(Check target directory.)"});
        Log(std::string("run: ended, the file cannot be created (text 46): ") + error.what());
        return RunOutcome::Failed;
    }

    // A failed table check, cancel and a failed write of a patient leave any
    // earlier file of this name as it was: the writer replaces the target
    // only when it is closed.
    TableCheckResult check = CheckTables(inputFolder);
    for (const std::string& table : check.repaired) Log("table check: indexes of " + table + " rebuilt");
    if (!check.Passed()) {
        for (const TableProblem& problem : check.problems) {
            sinks_.message(problem.text, {problem.message});
            Log("table check: " + problem.table + " failed (text " + std::to_string(problem.text) + ") " +
                problem.message);
        }
        writer.Abandon();
        sinks_.state(10);
        Log("run: ended, table check failed, nothing written");
        return RunOutcome::Failed;
    }
    sinks_.state(10);

    std::unique_ptr<platform::legacydb::LegacyDatabase> database;
    std::string message;
    int patientFields = 0, logbookFields = 0;
    int rc = platform::legacydb::LegacyDatabase::Open(inputFolder, database);
    if (rc == platform::legacydb::kOk) rc = SingleTableFieldCounts(*database, patientFields, logbookFields, message);
    if (rc != platform::legacydb::kOk || patientFields != 30 || logbookFields != 8) {
        if (rc != platform::legacydb::kOk) sinks_.plainMessage(message);
        writer.Abandon();
        Log("run: ended, the tables are not the single-table layout " + message);
        return RunOutcome::Failed;
    }
    std::int64_t items = RowCount(*database, "PATIENT") + RowCount(*database, "LOGBOOK");
    std::int64_t step = ProgressStep(items);
    sinks_.progressStart(items, step);
    std::int64_t counter = 0;
    auto count = [&](std::int64_t processed) {
        for (std::int64_t i = 0; i < processed; ++i) {
            if (++counter % step == 0) sinks_.progressMove(counter);
        }
    };

    int written = 0;
    bool cancelled = false;
    bool writeFailed = false;
    rc = ReadSingleTablePatients(
        *database, gramsPerUnit,
        [&](LayoutPatient& source) {
            if (sinks_.cancelled()) {
                cancelled = true;
                return false;
            }
            const auto& p1 = source.patient.patient.data1;
            for (const PassedOver& skip : source.passedOver) Log("passed over: " + skip.where + ": " + skip.why);
            try {
                int number = writer.WritePatient(source.patient);
                written = number;
                Log("patient: storage " + std::to_string(number) + ", ID " + std::to_string(p1.m_lID) + ", " +
                    std::to_string(source.patient.logbook->size()) + " logbook entries, " +
                    std::to_string(source.patient.visits->size()) + " visits");
            } catch (const VelKjfFormat::FormatError& error) {
                sinks_.message(50, {"Patient: ", std::to_string(written + 1)});
                Log("run: ended, patient storage " + std::to_string(written + 1) + " cannot be written (text 50): " +
                    error.what());
                writeFailed = true;
                return false;
            }
            count(1 + static_cast<std::int64_t>(source.patient.logbook->size()));
            sinks_.patientShown(p1.m_szFirstName + " " + p1.m_szLastName, written);
            return true;
        },
        message);

    if (cancelled || writeFailed) {
        writer.Abandon();
        if (cancelled) {
            sinks_.patientShown("", 0);
            Log("run: cancelled, no file");
            return RunOutcome::Cancelled;
        }
        return RunOutcome::Failed;
    }
    if (rc != platform::legacydb::kOk) {
        sinks_.plainMessage(message);
        Log("run: ended, " + message);
    }
    sinks_.progressMove(items);
    try {
        writer.Close();
    } catch (const VelKjfFormat::FormatError& error) {
        sinks_.message(47, {path_});
        Log(std::string("run: the file cannot be closed (text 47): ") + error.what());
        return RunOutcome::Failed;
    }
    Log("run: end, " + std::to_string(written) + " patients written to " + path_);
    return rc == platform::legacydb::kOk ? RunOutcome::Written : RunOutcome::Failed;
}

} // namespace VelKjfConv
