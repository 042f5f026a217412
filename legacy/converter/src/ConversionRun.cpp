/*
 * Takes one run from folder checks to a closed or abandoned exchange file. Run catches exceptions
 * around RunSteps, which checks the folders, creates the file and passes the database patients and
 * then the text-file patients through WritePatient. The passes report through three flags:
 * cancelled_ and dropFile_ make Finish abandon the file, while failed_ alone lets it close with
 * the patients written so far. A pass that returns false must have set one of them. counter_ and
 * step_ drive the progress bar across both passes, and written_ holds the number of the last
 * patient stored.
 */
#include "ConversionRun.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>

#include "LayoutQueries.h"
#include "NumberHelpers.h"
#include "OneVersion.h"
#include "SingleTableLayout.h"
#include "SplitLayout.h"
#include "TableCheck.h"
#include "TextFileLayout.h"
#include "TextHelpers.h"
#include "VelKjfFormat/FormatError.h"
#include "WriteFailureMessage.h"
#include "platform/legacydb/EngineCodes.h"
#include "platform/legacydb/LegacyDatabase.h"
#include "platform/locale/Locale.h"
#include "platform/sys/Clock.h"

namespace VelKjfConv {

namespace {

// The error_code overload makes a path that cannot be examined count as no folder instead of
// throwing.
bool IsFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

// A failed count gives 0 and no message, because the result only sizes the progress bar.
std::int64_t RowCount(platform::legacydb::LegacyDatabase& database, const char* table) {
    std::unique_ptr<platform::legacydb::Answer> answer;
    if (database.Query("SELECT COUNT(*) FROM {0}", {table}, {}, answer) != platform::legacydb::kOk) return 0;
    platform::legacydb::Row row;
    return answer->NextRow(row) == platform::legacydb::kOk ? platform::legacydb::AsInteger(row.at(0)) : 0;
}

// The tables and field counts of a database that is neither layout.
std::string FieldCountText(bool singleTable, int patientFields, int logbookFields, const SplitFieldCounts& split) {
    auto table = [](const char* name, int fields) { return std::string(name) + " " + std::to_string(fields) + " fields"; };
    if (singleTable) return table("PATIENT.DB", patientFields) + ", " + table("LOGBOOK.DB", logbookFields);
    std::string text = table("PATIENT.DB", split.patient) + ", " + table("LOGBOOK.DB", split.logbook);
    if (split.targets >= 0) text += ", " + table("PAT_CA.DB", split.targets);
    if (split.details >= 0) text += ", " + table("PAT_DC.DB", split.details);
    return text;
}

// The inserts are run together without a separator; the result goes only into the log line that
// Show writes.
std::string Joined(const std::vector<std::string>& inserts) {
    std::string text;
    for (const std::string& insert : inserts) text += insert;
    return text;
}

} // namespace

ConversionRun::ConversionRun(RunSinks sinks) : sinks_(std::move(sinks)) {}

// Only the log sink may be left empty. The others are called untested, and an empty std::function
// throws when called.
void ConversionRun::Log(const std::string& line) const {
    if (sinks_.log) sinks_.log(OneLogLine(line));
}

// The log line carries the reason and the text number, so Show(20, {}, "run: ended") logs "run:
// ended (text 20)"; inserts follow the number after a colon.
void ConversionRun::Show(int text, const std::vector<std::string>& inserts, const std::string& why) {
    sinks_.message(text, inserts);
    Log(why + " (text " + std::to_string(text) + (inserts.empty() ? "" : ": " + Joined(inserts)) + ")");
}

void ConversionRun::ShowPlain(const std::string& text, const std::string& why) {
    sinks_.plainMessage(text);
    Log(why + ": " + text);
}

// The name holds no year, so a file kept from the same day of an earlier year has the same name
// and brings up the overwrite question. The day is padded to two digits: 5 gives "_05".
std::string ConversionRun::ExchangeFileName(const SYSTEMTIME& day, platform::locale::LCID locale) {
    std::string month = platform::locale::GetLocaleInfo(locale, platform::locale::AbbrevMonthNameItem(day.wMonth));
    char dayText[8];
    std::snprintf(dayText, sizeof dayText, "%02d", static_cast<int>(day.wDay));
    return month + "_" + dayText + ".KJF";
}

// Counting one item at a time reports each multiple of step_ that a large patient crosses. With
// step 10 and the counter at 8, 25 more items move the bar to 10, 20 and 30 and leave the counter
// at 33. step_ must not be 0, since the remainder divides by it.
void ConversionRun::Count(std::int64_t processed) {
    for (std::int64_t i = 0; i < processed; ++i) {
        if (++counter_ % step_ == 0) sinks_.progressMove(counter_);
    }
}

// std::bad_alloc is caught ahead of its base std::exception; in the other order its own message
// would never be shown.
RunOutcome ConversionRun::Run(const std::string& inputFolder, const std::string& outputFolder, int gramsPerUnit,
                              platform::locale::LCID locale) {
    // Whatever ends the run, its file is built under a temporary name that
    // must not stay in the output folder.
    try {
        return RunSteps(inputFolder, outputFolder, gramsPerUnit, locale);
    } catch (const std::bad_alloc&) {
        return EndAfterException("There is not enough memory to convert the tables.", "out of memory");
    } catch (const std::exception& error) {
        return EndAfterException(error.what(), error.what());
    } catch (...) {
        return EndAfterException("The conversion failed.", "an unknown failure");
    }
}

// The file is abandoned before the message is shown, so a message sink that throws cannot leave
// the temporary file behind.
RunOutcome ConversionRun::EndAfterException(const std::string& text, const std::string& why) {
    writer_.Abandon();
    try {
        ShowPlain(text, "run: ended, " + why + ", nothing written");
    } catch (...) {
        // The file is gone already; a message that cannot be shown ends nothing more.
    }
    return RunOutcome::Failed;
}

RunOutcome ConversionRun::RunSteps(const std::string& inputFolder, const std::string& outputFolder, int gramsPerUnit,
                                   platform::locale::LCID locale) {
    // The object can serve several runs, so counters and flags left by the last one are cleared
    // first. step_ starts at 1 to keep Count's remainder valid until ProgressStep gives the real
    // step.
    items_ = counter_ = 0;
    step_ = 1;
    written_ = 0;
    cancelled_ = dropFile_ = failed_ = false;
    Log("run: start, input " + inputFolder + ", output " + outputFolder + ", factor " + std::to_string(gramsPerUnit));
    if (!IsFolder(inputFolder)) {
        Show(11, {}, "run: refused, input folder empty or missing");
        return RunOutcome::Refused;
    }
    if (!IsFolder(outputFolder)) {
        Show(12, {}, "run: refused, output folder empty or missing");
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

    TextFileFolders textFolders(inputFolder);
    const std::optional<std::filesystem::path> patname = textFolders.Patname();
    // This first reading only counts patients for the progress bar. A list that cannot be read
    // counts as 0 here without a message; WriteTextFiles reads it again and reports the failure.
    std::int64_t textPatients = 0;
    if (patname) {
        PatnameList list;
        if (ReadPatnameList(patname->string(), list)) textPatients = static_cast<std::int64_t>(list.entries.size());
    }

    try {
        writer_.Create(path_);
    } catch (const VelKjfFormat::FormatError& error) {
        Show(46, {"(Check target directory.)"}, std::string("run: ended, the file cannot be created: ") + error.what());
        return RunOutcome::Failed;
    }

    // A failed table check, cancel and a failed write of a patient record
    // leave any earlier file of this name as it was: the writer replaces the
    // target only when it is closed.
    if (HasTableFile(inputFolder, "PATIENT.DB") && HasTableFile(inputFolder, "LOGBOOK.DB")) {
        // Both tables must be present for the database pass. With one of them missing, the run
        // goes on with the text files alone and the bar counts only their patients.
        if (!WriteDatabase(inputFolder, gramsPerUnit, textPatients)) return Finish(false);
    } else {
        items_ = textPatients;
        step_ = ProgressStep(items_);
        sinks_.progressStart(items_, step_);
    }
    if (patname && !WriteTextFiles(textFolders, *patname)) return Finish(false);
    return Finish(true);
}

// Each false return leaves a flag for Finish: dropFile_ for a failed check, open or layout,
// failed_ for a read failure, and whatever WritePatient set when it stopped the pass.
bool ConversionRun::WriteDatabase(const std::string& inputFolder, int gramsPerUnit, std::int64_t textPatients) {
    TableCheckResult check = CheckTables(inputFolder);
    if (!check.Passed()) {
        for (const TableProblem& problem : check.problems)
            Show(problem.text, {TableMessage(problem.message, problem.table)}, "table check: " + problem.table + " failed");
        sinks_.state(10);
        Log("run: ended, table check failed, nothing written");
        dropFile_ = true;
        return false;
    }
    sinks_.state(10);

    std::unique_ptr<platform::legacydb::LegacyDatabase> database;
    std::string message;
    int patientFields = 0;
    // The older program's folder is only read: what a replacement left
    // unfinished there stays as it is, and is told.
    int rc = platform::legacydb::LegacyDatabase::Open(inputFolder, database,
                                                      platform::legacydb::LegacyDatabase::Access::ReadOnly);
    bool singleTable = false;
    SplitFieldCounts split;
    int logbookFields = 0;
    if (rc == platform::legacydb::kOk) {
        for (const std::string& left : database->Unfinished()) Log("input: " + left);
        // Counting the fields reads every table the run uses: from here on
        // the run reads them as read now, one version of the folder.
        rc = ReadOneVersion(
            *database,
            [&] {
                // Clearing the counts first lets this step be repeated without keeping detail or
                // target counts from an earlier pass.
                split = {};
                int read = FieldCount(*database, "PATIENT", patientFields, message);
                // Thirty fields in PATIENT select the single-table layout; any other count is
                // tried as the split layout.
                singleTable = read == platform::legacydb::kOk && patientFields == 30;
                if (read == platform::legacydb::kOk)
                    read = singleTable ? SingleTableFieldCounts(*database, patientFields, logbookFields, message)
                                       : ReadSplitFieldCounts(*database, inputFolder, split, message);
                return read;
            },
            message);
    }
    // The patient table alone does not settle it: 30 patient fields with 9 logbook fields is still
    // refused, and text 53 then names both counts.
    const bool layoutOk = singleTable ? logbookFields == 8 : IsSplitLayout(split);
    if (rc != platform::legacydb::kOk || !layoutOk) {
        if (rc != platform::legacydb::kOk) ShowPlain(message, "run: a table cannot be opened");
        else Show(53, {FieldCountText(singleTable, patientFields, logbookFields, split)}, "run: unexpected field counts");
        // Nothing was written: no empty file replaces an earlier one.
        dropFile_ = true;
        Log(rc != platform::legacydb::kOk
                ? "run: ended, a table cannot be opened, nothing written"
                : "run: ended, the tables are neither the single-table nor the split layout, nothing written");
        return false;
    }
    Log(singleTable ? "run: single-table layout" : "run: split layout");
    // The bar's length is patients plus logbook rows plus text patients, so 10, 500 and 3 give
    // 513. WritePatient must count in the same units.
    items_ = RowCount(*database, "PATIENT") + RowCount(*database, "LOGBOOK") + textPatients;
    step_ = ProgressStep(items_);
    sinks_.progressStart(items_, step_);

    auto sink = [&](LayoutPatient& source) { return WritePatient(source, false); };
    rc = singleTable ? ReadSingleTablePatients(*database, gramsPerUnit, sink, message)
                     : ReadSplitPatients(*database, inputFolder, gramsPerUnit, sink, message);
    // The flags are tested before rc because WritePatient has already shown its own failure;
    // testing rc first could add a second message for the same stop.
    if (cancelled_ || failed_) return false;
    if (rc != platform::legacydb::kOk) {
        ShowPlain(message, "run: ended, a table cannot be read");
        // dropFile_ stays false here, so Finish closes the file with the patients written before
        // the table failed.
        failed_ = true;
        return false;
    }
    return true;
}

bool ConversionRun::WriteTextFiles(TextFileFolders& folders, const std::filesystem::path& patname) {
    PatnameList list;
    if (!ReadPatnameList(patname.string(), list)) {
        Show(20, {}, "run: ended, patname.dat cannot be read");
        failed_ = true;
        return false;
    }
    for (std::size_t index = 0; index < list.entries.size(); ++index) {
        const PatnameEntry& entry = list.entries[index];
        // The folder name is tested before anything is looked up under it. A name that fails ends
        // the run, whereas an entry without a .pat file is only passed over.
        if (!IsOneFolderComponent(entry.folder)) {
            Show(20, {}, "run: ended, patname.dat entry " + std::to_string(index + 1) + " names the folder \"" +
                             entry.folder + "\", which is not one folder of Data");
            failed_ = true;
            return false;
        }
        // Asked before the entry is read, so a cancel also takes effect among entries that are
        // passed over and never reach WritePatient.
        if (sinks_.cancelled()) {
            cancelled_ = true;
            return false;
        }
        LayoutPatient source;
        if (!ReadTextFilePatient(folders, entry, source)) {
            Log("passed over: patname.dat entry " + std::to_string(index + 1) + ": no .pat file in Data/" +
                entry.folder);
            // The entry was included in the bar's length, so it is counted even though nothing is
            // written.
            Count(1);
            continue;
        }
        if (!WritePatient(source, true)) return false;
    }
    // Tested after the loop so that the entries present are written and kept. If 12 patients are
    // announced and 10 are held, those 10 are handled before the run ends as failed.
    if (!list.complete) {
        Show(20, {}, "run: ended, patname.dat announces " + std::to_string(list.announced) + " patients and holds " +
                         std::to_string(list.entries.size()));
        failed_ = true;
        return false;
    }
    return true;
}

// True means the pass may go on, which includes a refused patient that was only logged. False is
// returned only after cancelled_ or failed_ is set.
bool ConversionRun::WritePatient(LayoutPatient& source, bool textFileLayout) {
    // The database layouts ask before each patient; the text-file pass asks itself.
    if (!textFileLayout && sinks_.cancelled()) {
        cancelled_ = true;
        return false;
    }
    const auto& p1 = source.patient.patient.data1;
    for (const PassedOver& skip : source.passedOver) Log("passed over: " + skip.where + ": " + skip.why);
    if (source.refused) {
        Log("passed over: " + source.refused->where + ": " + source.refused->why);
        Count(1);
        return true;
    }
    try {
        // written_ changes only when the write succeeds, so in the handler written_ + 1 names the
        // patient that failed: after 4 stored patients it reports storage 5.
        written_ = writer_.WritePatient(source.patient);
    } catch (const VelKjfFile::KjfWriteFailure& failure) {
        FailureMessage shown = MessageForWriteFailure(failure, p1.m_lID, textFileLayout);
        const std::string why = "run: ended, patient storage " + std::to_string(written_ + 1) + " (ID " +
                                std::to_string(p1.m_lID) + ") cannot be written: " + failure.what();
        if (shown.text == 0) ShowPlain(shown.plain, why);
        else Show(shown.text, shown.inserts, why);
        // MessageForWriteFailure also decides the file's fate: with dropFile false, the patients
        // stored earlier are kept.
        dropFile_ = shown.dropFile;
        failed_ = true;
        return false;
    }
    const std::size_t logbook = source.patient.logbook ? source.patient.logbook->size() : 0;
    const std::size_t measurements = source.patient.measurements ? source.patient.measurements->size() : 0;
    const std::size_t visits = source.patient.visits ? source.patient.visits->size() : 0;
    Log("patient: storage " + std::to_string(written_) + ", ID " + std::to_string(p1.m_lID) + ", " +
        std::to_string(logbook) + " logbook entries, " +
        (textFileLayout ? std::to_string(measurements) + " measurements, " : std::string()) + std::to_string(visits) +
        " visits");
    // A database patient counts itself and its logbook entries, so 40 entries advance the counter
    // by 41; a text-file patient counts as 1, matching how items_ was added up.
    Count(textFileLayout ? 1 : 1 + static_cast<std::int64_t>(logbook));
    sinks_.patientShown(p1.m_szFirstName + " " + p1.m_szLastName, written_);
    return true;
}

// Abandoning takes precedence over closing, and a cancel over a failure when the outcome is
// chosen. The cancel also resets the name and count on display.
RunOutcome ConversionRun::Finish(bool complete) {
    if (cancelled_ || dropFile_) {
        writer_.Abandon();
        if (cancelled_) {
            sinks_.patientShown("", 0);
            Log("run: cancelled, no file");
            return RunOutcome::Cancelled;
        }
        return RunOutcome::Failed;
    }
    // Logbook rows passed over were never counted, so the counter can stop short of items_; this
    // fills the bar.
    sinks_.progressMove(items_);
    try {
        // Closing puts the new file in place of an earlier one, so a failure here must still turn
        // the outcome into Failed.
        writer_.Close();
    } catch (const VelKjfFormat::FormatError& error) {
        const FailureMessage shown = MessageForCloseFailure(error, path_);
        Show(shown.text, shown.inserts, std::string("run: the file cannot be closed: ") + error.what());
        return RunOutcome::Failed;
    }
    Log(failed_ ? "run: end after the failure, " + std::to_string(written_) + " patients kept in " + path_
                : "run: end, " + std::to_string(written_) + " patients written to " + path_);
    // A closed file is not yet a success: after a read failure with 3 patients stored, the file
    // holds those 3 and the outcome is Failed.
    return complete && !failed_ ? RunOutcome::Written : RunOutcome::Failed;
}

} // namespace VelKjfConv
