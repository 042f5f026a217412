/*
 * Runs whole conversions in temporary folders and compares what the window, the log and the output
 * folder show afterwards. Folders supplies a small database input, Seen records each callback of a
 * run, and KjfFileReader reads the result back. The clock is set to 12 December 2026 before a run,
 * because the name of the exchange file comes from the date. Later tests put a fault into the
 * writer or into the file calls, take it away again, and then expect the next run to succeed. Most
 * cases start with a file holding "old", so that a replaced file can be told from an untouched
 * one.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <stdexcept>

#include "ConversionRun.h"
#include "VelKjfFile/KjfFileReader.h"
#include "legacy/testing/ConverterInputFixture.h"
#include "platform/storage/WriteFaults.h"
#include "platform/sys/Clock.h"
#include "testing/FileCallFaults.h"
#include "testing/TempDir.h"

namespace VelKjfConv {
namespace {

using beacon::testing::TempDir;

// The month in the file name comes from this locale, so the expected "Dec_12.KJF" depends on it.
constexpr platform::locale::LCID kEnglishUs = 0x0409;

SYSTEMTIME Day(int year, int month, int day) {
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    t.wHour = 10;
    return t;
}

// What the window would have seen.
struct Seen {
    std::vector<std::string> messages; // "text 12" or the plain text
    std::vector<int> states;
    std::vector<std::string> shown; // "name|count"
    std::vector<std::int64_t> moves;
    // -1 marks a progress range that was not reported, which 0 could not do.
    std::int64_t maximum = -1, step = -1;
    std::vector<std::string> log;
    // The answer given when the run asks about an existing file; by default it is no.
    bool overwrite = false;
    int cancelAtPatient = 0; // 1: cancel before the first patient
    int patientsAsked = 0;

    // The callbacks hold a pointer to this object, so it must outlive the run and stay where it
    // is. The list is positional and has to follow the order of the members of RunSinks. The
    // cancel callback counts how often it is asked and says yes at one ask: with cancelAtPatient 2
    // the first ask gets no and the second yes, while 0 is never reached because the count starts
    // at 1.
    RunSinks Sinks() {
        return {[this](int n, const std::vector<std::string>& inserts) {
                    // Number and inserts are joined by '|': text 50 with "Logbook: " and "1" is
                    // recorded as "text 50|Logbook: |1".
                    std::string m = "text " + std::to_string(n);
                    for (const std::string& i : inserts) m += "|" + i;
                    messages.push_back(m);
                },
                [this](const std::string& text) { messages.push_back(text); },
                [this] { return overwrite; },
                [this](int n) { states.push_back(n); },
                [this](std::int64_t max, std::int64_t s) { maximum = max, step = s; },
                [this](std::int64_t position) { moves.push_back(position); },
                [this](const std::string& name, int count) { shown.push_back(name + "|" + std::to_string(count)); },
                [this] { return ++patientsAsked == cancelAtPatient; },
                [this](const std::string& line) { log.push_back(line); }};
    }
};

// The members are initialised in the order they stand, so dir has to come before the two paths
// made from it. Cases may change input or output afterwards.
struct Folders {
    TempDir dir;
    std::string input = dir.File("in");
    std::string output = dir.File("out");
    Folders() {
        // Each patient has one logbook row, but the second row is dated 30 February. It still
        // counts towards the progress maximum and is then passed over, so Cher ends with no
        // logbook entries and one visit.
        legacy::testing::WriteSingleTableLayout(
            input, {{1, "Jane Doe", 55, 80, 180, {}}, {2, "Cher", 60, 90, 200, {"2025-01-01", {}, {}, {}}}},
            {{1, "2025-05-05", 720, 101, std::nullopt, 6.0, 0}, {2, "2025-02-30", 720, 101, 1.0, 1.0, 0}});
        // A run refuses an output folder that does not exist, so it is made here.
        std::filesystem::create_directories(output);
    }
    // Built anew from output at each call, so it follows a case that changes the folder. The name
    // fits only while the clock stands at 12 December.
    std::string Target() const { return output + "/Dec_12.KJF"; }
};

// The second date shows that a day below ten is padded with a zero.
TEST(ConversionRunTest, FileNameFromTheLocalesShortMonthAndTwoDigitDay) {
    EXPECT_EQ(ConversionRun::ExchangeFileName(Day(2026, 12, 12), kEnglishUs), "Dec_12.KJF");
    EXPECT_EQ(ConversionRun::ExchangeFileName(Day(2026, 3, 5), kEnglishUs), "Mar_05.KJF");
}

// A complete run without faults, compared in full: display, progress, file and log. The expected
// lists are exact, so a new log line or a further state shown by the run has to be added here too.
TEST(ConversionRunTest, WritesEveryPatientShowsProgressAndLogs) {
    Folders f;
    platform::sys::ScopedClock clock(Day(2026, 12, 12));
    Seen seen;
    ConversionRun run(seen.Sinks());
    EXPECT_EQ(run.Run(f.input, f.output, 12, kEnglishUs), RunOutcome::Written);
    EXPECT_EQ(run.FilePath(), (std::filesystem::path(f.output) / "Dec_12.KJF").string());
    EXPECT_TRUE(seen.messages.empty());
    EXPECT_EQ(seen.states, (std::vector<int>{17, 10}));
    // The display starts empty with count 0; each patient then appears with a running count. A
    // patient without a first name is shown with "- " in front.
    EXPECT_EQ(seen.shown, (std::vector<std::string>{"|0", "Jane Doe|1", "- Cher|2"}));
    // Two patients and two logbook rows: step 1, the bar ends at its maximum.
    EXPECT_EQ(seen.maximum, 4);
    EXPECT_EQ(seen.step, 1);
    ASSERT_FALSE(seen.moves.empty());
    EXPECT_EQ(seen.moves.back(), 4);

    VelKjfFile::KjfFileReader reader;
    reader.Open(f.Target());
    ASSERT_EQ(reader.PatientCount(), 2);
    EXPECT_EQ(reader.ReadPatient(2).patient.data1.m_szLastName, "Cher");

    // The order matters: the row passed over is logged before the line of its patient, because the
    // patient's line already gives the number of entries that were left.
    std::vector<std::string> expectedLog = {
        "run: start, input " + f.input + ", output " + f.output + ", factor 12",
        "run: single-table layout",
        "patient: storage 1, ID 1, 1 logbook entries, 0 visits",
        "passed over: LOGBOOK.DB patient 2 date blank time 720: no valid date",
        "patient: storage 2, ID 2, 0 logbook entries, 1 visits",
        "run: end, 2 patients written to " + run.FilePath()};
    EXPECT_EQ(seen.log, expectedLog);
}

// With both kinds of input in one folder, the text-file patient takes the storage after the two
// database patients. The maximum rises from 4 to 5, so this patient adds one step. The name
// "Smith, John" is shown as "John Smith" and stored with the last name "Smith".
TEST(ConversionRunTest, TextFilePatientsFollowTheDatabasesAndCancelStopsThemToo) {
    Folders f;
    legacy::testing::WritePatname(f.input, 1, {{"SMITH", "Smith, John"}});
    legacy::testing::WritePatFile(f.input + "/Data/SMITH/A.pat", {}, {"1\t03/15/2025\t8:05\t0\t\t123"});
    platform::sys::ScopedClock clock(Day(2026, 12, 12));
    Seen seen;
    ConversionRun run(seen.Sinks());
    ASSERT_EQ(run.Run(f.input, f.output, 12, kEnglishUs), RunOutcome::Written);
    // Two patients and two logbook rows of the database, one text-file patient.
    EXPECT_EQ(seen.maximum, 5);
    EXPECT_EQ(seen.moves.back(), 5);
    EXPECT_EQ(seen.shown.back(), "John Smith|3");
    VelKjfFile::KjfFileReader reader;
    reader.Open(f.Target());
    ASSERT_EQ(reader.PatientCount(), 3);
    EXPECT_EQ(reader.ReadPatient(3).patient.data1.m_szLastName, "Smith");
    // Replaces the reader that was opened on the target before another run writes to the same
    // path.
    reader = VelKjfFile::KjfFileReader();

    // Cancelled before the text-file patient: no new file, the old one stays.
    Seen cancelling;
    cancelling.overwrite = true;
    // The run asks once before each patient: asks 1 and 2 belong to the database patients, ask 3
    // to the text-file patient.
    cancelling.cancelAtPatient = 3;
    const std::string before = beacon::testing::ReadFile(f.Target());
    ConversionRun again(cancelling.Sinks());
    EXPECT_EQ(again.Run(f.input, f.output, 12, kEnglishUs), RunOutcome::Cancelled);
    EXPECT_EQ(beacon::testing::ReadFile(f.Target()), before);
    // A cancelled run clears the display again, so the last entry has an empty name and count 0.
    EXPECT_EQ(cancelling.shown.back(), "|0");
}

// One run that must end without touching the target. The prepare step gets the finished folders
// and may damage files, add an old file or point a path elsewhere.
struct RefusalCase {
    const char* name;
    std::function<void(Folders&)> prepare;
    bool overwrite;
    int cancelAtPatient;
    RunOutcome outcome;
    std::vector<std::string> messages;
    const char* lastLogLine; // start of the log's last line
};

class ConversionRunRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ConversionRunRefusalTest, LeavesNoNewFileAndAnOldOneAsItWas) {
    const RefusalCase& c = GetParam();
    Folders f;
    platform::sys::ScopedClock clock(Day(2026, 12, 12));
    // This has to come before the target is read: a case may put the old file there or move the
    // output folder, and both change what "as it was" means.
    c.prepare(f);
    std::string before = beacon::testing::ReadFile(f.Target());
    // Kept apart from the content, so that a target which is absent and one which is empty are not
    // taken for each other.
    bool existed = std::filesystem::exists(f.Target());
    Seen seen;
    seen.overwrite = c.overwrite;
    seen.cancelAtPatient = c.cancelAtPatient;
    ConversionRun run(seen.Sinks());
    EXPECT_EQ(run.Run(f.input, f.output, 12, kEnglishUs), c.outcome);
    EXPECT_EQ(seen.messages, c.messages);
    EXPECT_EQ(std::filesystem::exists(f.Target()), existed);
    EXPECT_EQ(beacon::testing::ReadFile(f.Target()), before);
    ASSERT_FALSE(seen.log.empty());
    // A search backwards from position 0 can match only at the start, so this tests for a prefix
    // and leaves the rest of the line free.
    EXPECT_EQ(seen.log.back().rfind(c.lastLogLine, 0), 0U) << seen.log.back();
    if (c.outcome == RunOutcome::Cancelled) {
        EXPECT_EQ(seen.shown.back(), "|0");
    }
}

// The refusals come before any patient is read, while the cancelled cases stop at the first or the
// second ask. With the ask at 2, the first patient has already been handled and the old file must
// still be whole. An existing file answered with no gives no message, since the question itself
// was the notice. A table overwritten with 4096 bytes of 'x' ends the run at the table check with
// the database's own words as insert.
INSTANTIATE_TEST_SUITE_P(Cases, ConversionRunRefusalTest, ::testing::Values(
    RefusalCase{"input_missing", [](Folders& f) { f.input = f.dir.File("none"); }, false, 0, RunOutcome::Refused,
                {"text 11"}, "run: refused, input folder"},
    RefusalCase{"input_empty", [](Folders& f) { f.input.clear(); }, false, 0, RunOutcome::Refused, {"text 11"},
                "run: refused, input folder"},
    RefusalCase{"output_missing", [](Folders& f) { f.output = f.dir.File("none"); }, false, 0, RunOutcome::Refused,
                {"text 12"}, "run: refused, output folder"},
    RefusalCase{"existing_file_answered_no", [](Folders& f) { f.dir.WriteFile("out/Dec_12.KJF", "old"); }, false, 0,
                RunOutcome::Refused, {}, "run: refused, "},
    RefusalCase{"cancel_before_the_first_patient", [](Folders&) {}, false, 1, RunOutcome::Cancelled, {},
                "run: cancelled, no file"},
    RefusalCase{"cancel_keeps_an_old_file", [](Folders& f) { f.dir.WriteFile("out/Dec_12.KJF", "old"); }, true, 2,
                RunOutcome::Cancelled, {}, "run: cancelled, no file"},
    RefusalCase{"damaged_logbook_table",
                [](Folders& f) { f.dir.WriteFile("in/LOGBOOK.DB", std::string(4096, 'x')); }, false, 0,
                RunOutcome::Failed, {"text 21|file is not a database [LOGBOOK.DB]"}, "run: ended, table check failed"},
    // Each message names its table, so the two are told apart.
    RefusalCase{"two_damaged_tables",
                [](Folders& f) {
                    // Both tables are damaged, and two messages are expected, patient table first:
                    // the check goes on after the first bad table.
                    f.dir.WriteFile("in/PATIENT.DB", std::string(4096, 'x'));
                    f.dir.WriteFile("in/LOGBOOK.DB", std::string(4096, 'x'));
                },
                false, 0, RunOutcome::Failed,
                {"text 21|file is not a database [PATIENT.DB]", "text 21|file is not a database [LOGBOOK.DB]"},
                "run: ended, table check failed"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// An exception from inside the run (a reader out of memory, any other
// failure): the run ends with a message, and neither its temporary file
// nor a new file stays in the output folder; an old file stays as it was.
struct ThrowCase {
    const char* name;
    // A function rather than a stored exception, because the cases throw unrelated types, one of
    // them a plain int.
    std::function<void()> raise;
    std::string message;
    const char* lastLogLine;
};

class ConversionRunThrowTest : public ::testing::TestWithParam<ThrowCase> {};

// The throw comes out of a callback, so it passes through the run as a failure from inside would.
// An old file is present and may be overwritten, which makes both a leftover temporary file and a
// lost old file visible.
TEST_P(ConversionRunThrowTest, EndsTheRunAndLeavesNoFileBehind) {
    const ThrowCase& c = GetParam();
    Folders f;
    platform::sys::ScopedClock clock(Day(2026, 12, 12));
    f.dir.WriteFile("out/Dec_12.KJF", "old");
    Seen seen;
    seen.overwrite = true;
    RunSinks sinks = seen.Sinks();
    // Thrown while the second patient is read, after the first was written.
    int patients = 0;
    // A copy of the recording callback, taken before the member is replaced, so that the wrapper
    // can still record. Like the counter, it is captured by reference and must live until the run
    // has ended.
    auto shown = sinks.patientShown;
    sinks.patientShown = [&](const std::string& name, int count) {
        shown(name, count);
        // The opening display has count 0 and does not raise; "Jane Doe|1" does. The counter keeps
        // a later display with count 1 from raising again.
        if (count == 1 && ++patients == 1) c.raise();
    };
    ConversionRun run(sinks);
    EXPECT_EQ(run.Run(f.input, f.output, 12, kEnglishUs), RunOutcome::Failed);
    EXPECT_EQ(seen.messages, std::vector<std::string>{c.message});
    // Comparing the whole listing finds a leftover under whatever name it has.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(f.output)) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"Dec_12.KJF"});
    EXPECT_EQ(beacon::testing::ReadFile(f.Target()), "old");
    ASSERT_FALSE(seen.log.empty());
    EXPECT_EQ(seen.log.back().rfind(c.lastLogLine, 0), 0U) << seen.log.back();
}

// Running out of memory gets a fixed text, a standard exception its own message, and anything else
// the general text. Each last log line also says that nothing was written.
INSTANTIATE_TEST_SUITE_P(Cases, ConversionRunThrowTest, ::testing::Values(
    ThrowCase{"out_of_memory", [] { throw std::bad_alloc(); }, "There is not enough memory to convert the tables.",
              "run: ended, out of memory, nothing written"},
    ThrowCase{"a_failure_with_its_message", [] { throw std::runtime_error("the medium went away"); },
              "the medium went away", "run: ended, the medium went away, nothing written"},
    ThrowCase{"something_that_is_no_exception_class", [] { throw 7; }, "The conversion failed.",
              "run: ended, an unknown failure, nothing written"}),
    [](const ::testing::TestParamInfo<ThrowCase>& info) { return std::string(info.param.name); });

// A failing write of the exchange file: the step and element the seam
// fails, what the window shows, and whether the old file stays or the new
// one keeps what was written before the failure.
struct WriteFaultCase {
    const char* name;
    platform::storage::WriteStep step;
    const char* element; // ignored for the file's own steps
    HRESULT fault;
    std::vector<std::string> messages;
    // The number of patients the reader finds in the file. It can be one above the number in the
    // log line, which leaves out the patient at which the write failed.
    int patientsKept; // -1: the old file stays as it was
    const char* lastLogLine;
};

class ConversionRunWriteFaultTest : public ::testing::TestWithParam<WriteFaultCase> {};

// Each case fails one step of the writer at one element and expects a failed run, whether the new
// file is kept or dropped. What differs is the message and what stands at the target afterwards.
TEST_P(ConversionRunWriteFaultTest, ShowsTheTextForTheStepAndKeepsOrDropsTheFile) {
    const WriteFaultCase& c = GetParam();
    using platform::storage::WriteStep;
    Folders f;
    platform::sys::ScopedClock clock(Day(2026, 12, 12));
    f.dir.WriteFile("out/Dec_12.KJF", "old");
    Seen seen;
    seen.overwrite = true;
    ConversionRun run(seen.Sinks());
    {
        // Elements are named by storage number, "2", or by storage and stream, "2/Patient". The
        // inner block ends the fault before the file is read back.
        platform::storage::ScopedWriteFault fault([&](WriteStep step, const std::string& element) {
            const bool fileStep = step == WriteStep::CreateFile || step == WriteStep::CloseFile;
            // The && binds before the ?:, so the fault is returned when step and element both
            // match and S_OK otherwise. Creating and closing the file match by step alone.
            return step == c.step && (fileStep || element == c.element) ? c.fault : S_OK;
        });
        EXPECT_EQ(run.Run(f.input, f.output, 12, kEnglishUs), RunOutcome::Failed);
    }
    // The file's folder differs from run to run.
    for (std::string& message : seen.messages) {
        // Removes the temporary folder from the message, so "text 47|" is followed by
        // "/Dec_12.KJF" and can be compared with a fixed text.
        if (std::size_t at = message.find(f.output); at != std::string::npos) message.erase(at, f.output.size());
    }
    EXPECT_EQ(seen.messages, c.messages);
    if (c.patientsKept < 0) {
        EXPECT_EQ(beacon::testing::ReadFile(f.Target()), "old");
    } else {
        VelKjfFile::KjfFileReader reader;
        reader.Open(f.Target());
        EXPECT_EQ(reader.PatientCount(), c.patientsKept);
    }
    ASSERT_FALSE(seen.log.empty());
    EXPECT_EQ(seen.log.back().rfind(c.lastLogLine, 0), 0U) << seen.log.back();
}

using platform::storage::WriteStep;

// The exchange file written over an earlier one with each call of the
// writer met in turn by a disk that fills there and stays full, an I/O
// error there, or a cut of the process there: a failed run is told, the
// file named is the earlier one or one whose patients counted as kept read
// whole, and the next run writes every patient and leaves nothing else in
// the folder.
TEST(ConversionRunTest, AFaultAtAnyCallOfTheWriterIsToldAndTheNextRunWritesTheFile) {
    enum class Fault { DiskFull, IoError, Cut };
    int runs = 0;
    for (const Fault fault : {Fault::DiskFull, Fault::IoError, Fault::Cut}) {
        // There is no upper bound here: the fault moves one call further each time, until a run
        // ends with fewer calls than nth. That run breaks the loop, so the sweep follows the
        // writer when its number of calls changes.
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE("fault " + std::to_string(static_cast<int>(fault)) + " at call " + std::to_string(nth));
            Folders f;
            platform::sys::ScopedClock clock(Day(2026, 12, 12));
            f.dir.WriteFile("out/Dec_12.KJF", "old");
            // The counter is shared because the function object is copied when it is handed over;
            // the copies and this test must all see the same count.
            auto calls = std::make_shared<int>(0);
            auto at = [=](WriteStep, const std::string&) -> HRESULT {
                // With nth 3, calls 1 and 2 succeed and call 3 fails. A full disk goes on failing
                // from call 4, while an I/O error strikes once and later calls succeed.
                if (++*calls < nth) return S_OK;
                // _exit ends the process at once, without destructors, so the run gets no chance
                // to tidy up. Status 0 tells the parent that the cut was reached.
                if (fault == Fault::Cut) ::_exit(0);
                if (fault == Fault::IoError && *calls > nth) return S_OK;
                return fault == Fault::DiskFull ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
            };
            bool struck = false;
            if (fault == Fault::Cut) {
                // The cut ends a process, so it happens in a child. The child's counter is its own
                // copy, and the parent learns from the exit status alone whether the call was
                // reached: 0 for cut, 5 for a run that came to its end.
                const pid_t child = ::fork();
                ASSERT_NE(child, -1);
                // The child must leave through _exit on both ways out; otherwise it would go on
                // with the rest of the tests beside the parent.
                if (child == 0) {
                    Seen quiet;
                    quiet.overwrite = true;
                    platform::storage::SetWriteFault(at);
                    ConversionRun(quiet.Sinks()).Run(f.input, f.output, 12, kEnglishUs);
                    ::_exit(5);
                }
                int status = 0;
                // Waiting comes first, because the target can be judged only after the child has
                // stopped working on it.
                ASSERT_EQ(::waitpid(child, &status, 0), child);
                ASSERT_TRUE(WIFEXITED(status));
                struck = WEXITSTATUS(status) == 0;
                if (struck) {
                    // Whichever call the cut meets, the earlier file must still be at the target.
                    EXPECT_EQ(beacon::testing::ReadFile(f.Target()), "old");
                }
            } else {
                Seen seen;
                seen.overwrite = true;
                RunOutcome outcome;
                {
                    // The fault ends with this block; left in place, it would strike the follow-up
                    // run as well.
                    platform::storage::ScopedWriteFault scoped(at);
                    outcome = ConversionRun(seen.Sinks()).Run(f.input, f.output, 12, kEnglishUs);
                }
                // The run made at least nth calls, so the fault was met. The outcome is checked
                // only then.
                struck = *calls >= nth;
                if (struck) {
                    EXPECT_EQ(outcome, RunOutcome::Failed);
                    EXPECT_FALSE(seen.messages.empty());
                    // A file kept holds whole the patients the log counts as kept.
                    const std::string kept = "run: end after the failure, ";
                    // Both conditions are needed: the target must have been replaced, and the log
                    // must end with a count of kept patients. From "run: end after the failure, 1
                    // patients kept" the number is read as 1, and patient 1 must then be readable.
                    // Patients beyond the count are not read.
                    if (beacon::testing::ReadFile(f.Target()) != "old" && seen.log.back().rfind(kept, 0) == 0) {
                        const int count = std::stoi(seen.log.back().substr(kept.size()));
                        VelKjfFile::KjfFileReader reader;
                        reader.Open(f.Target());
                        for (int n = 1; n <= count; ++n) EXPECT_NO_THROW(reader.ReadPatient(n)) << n;
                    }
                }
            }
            // No fault was met, so all calls for this kind have been covered and the next kind
            // begins.
            if (!struck) break;
            ++runs;
            // The follow-up run starts from whatever the failed one left in the folder. The clock
            // set above is still in force, so it writes to the same name.
            Seen next;
            next.overwrite = true;
            EXPECT_EQ(ConversionRun(next.Sinks()).Run(f.input, f.output, 12, kEnglishUs), RunOutcome::Written);
            VelKjfFile::KjfFileReader reader;
            reader.Open(f.Target());
            EXPECT_EQ(reader.PatientCount(), 2);
            std::vector<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator(f.output))
                names.push_back(entry.path().filename().string());
            // Nothing but the exchange file may remain, so files left by a cut run have to be gone
            // as well.
            EXPECT_EQ(names, std::vector<std::string>{"Dec_12.KJF"});
        }
    }
    // Guards the sweep itself: if the writer stopped passing through the fault point, the loops
    // would end at once and prove nothing.
    EXPECT_GT(runs, 3 * 10);
    ::testing::Test::RecordProperty("runs", runs);
}

// A run writing over an earlier exchange file with each call it asks the
// file seam for in the output folder (putting the file in place, the
// folder's sync) met in turn by an I/O error, a full disk, a power cut
// (either model of what it does to names) or an I/O error and then a power
// cut, and a run cut just after it ends: a run told written has its file
// whatever cut follows; one that failed, its folder's sync included, is
// told and leaves the earlier file; the next run writes the file.
TEST(ConversionRunTest, AFileToldWrittenLastsAndAFailedFolderSyncIsTold)
{
    using beacon::testing::CallFault;
    // Counts the runs that met a fault; the last run of each kind, which met none, is left out.
    int runs = 0;
    for (const CallFault fault : beacon::testing::kEveryFaultAndCut) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(std::string(beacon::testing::CallFaultName(fault)) + " at call " + std::to_string(nth));
            Folders f;
            f.dir.WriteFile("out/Dec_12.KJF", "old");
            // What the run told, kept outside the swept folder: a cut does not take it back.
            const std::string toldFile = f.dir.File("told");
            // The body sets its own clock, and its result leaves through the file, since a cut may
            // end it before it returns. The return value says whether call nth was reached and the
            // fault applied.
            const bool struck = beacon::testing::RunWithCallFault(f.output, nth, fault, [&] {
                platform::sys::ScopedClock clock(Day(2026, 12, 12));
                Seen seen;
                seen.overwrite = true;
                const RunOutcome outcome = ConversionRun(seen.Sinks()).Run(f.input, f.output, 12, kEnglishUs);
                const bool written = outcome == RunOutcome::Written;
                // A failed run without any message is written down as "untold", which the check
                // below rejects.
                std::ofstream(toldFile) << (written ? "written" : seen.messages.empty() ? "untold" : "failed");
            });
            const std::string told = beacon::testing::ReadFile(toldFile);
            EXPECT_NE(told, "untold");
            // Three results are possible: "written" requires a readable file with both patients,
            // while "failed" and an empty text, left by a cut before the note was made, require
            // the earlier file.
            if (told == "written") {
                VelKjfFile::KjfFileReader reader;
                reader.Open(f.Target());
                EXPECT_EQ(reader.PatientCount(), 2) << "told written, then lost";
            } else {
                EXPECT_EQ(beacon::testing::ReadFile(f.Target()), "old") << (told.empty() ? "cut" : "told failed");
            }
            // With no fault met, the run must have succeeded; this ends the sweep for the kind.
            if (!struck) {
                EXPECT_EQ(told, "written");
                break;
            }
            ++runs;
            // Set again because the clock inside the body ended with it; without it the next run
            // would write under the name of the current day.
            platform::sys::ScopedClock clock(Day(2026, 12, 12));
            Seen next;
            next.overwrite = true;
            EXPECT_EQ(ConversionRun(next.Sinks()).Run(f.input, f.output, 12, kEnglishUs), RunOutcome::Written);
        }
    }
    // The rename and the folder's sync, each met four ways; the sync also
    // failed before a cut.
    EXPECT_GE(runs, 2 * 4 + 1);
    ::testing::Test::RecordProperty("runs", runs);
}

// The text-file layout: patname.dat and Data/<folder>/*.pat, without a database.
struct TextFilesCase {
    const char* name;
    // Set apart from the entries, so that a case can announce more patients than the list holds.
    int announced;
    std::vector<legacy::testing::PatnameFixtureEntry> entries;
    RunOutcome outcome;
    std::vector<std::string> messages;
    std::vector<std::string> lastNames; // of the patients in the file
    const char* logLine; // the start of a line the log holds
};

class ConversionRunTextFilesTest : public ::testing::TestWithParam<TextFilesCase> {};

// One set of patient folders serves all cases; what changes is the list that names them. The file
// is read back after failed runs too, because patients written before the bad entry are kept.
TEST_P(ConversionRunTextFilesTest, WritesTheListedPatientsAndStopsAtABadEntry) {
    const TextFilesCase& c = GetParam();
    TempDir dir;
    const std::string input = dir.File("in"), output = dir.File("out");
    std::filesystem::create_directories(output);
    legacy::testing::WritePatname(input, c.announced, c.entries);
    legacy::testing::PatFileHeader header;
    const std::string reading = "1\t03/15/2025\t8:05\t0\t\t123";
    legacy::testing::WritePatFile(input + "/Data/SMITH/B.pat", header, {reading});
    legacy::testing::WritePatFile(input + "/Data/SMITH/A.pat", header, {"1\t03/16/2025\t8:05\t0\t\t140"});
    // The folder on disk is named in UTF-8 and the file ends in upper case, while the list holds
    // the name as Windows-1252 bytes. The patient is found only if the name is converted and the
    // extension compared without regard to case.
    legacy::testing::WritePatFile(input + "/Data/M\u00fcLLER/X.PAT", header, {reading});
    // What a folder name must never reach: a folder beside the input folder.
    legacy::testing::WritePatFile(dir.File("escape/E.pat"), header, {reading});
    // A listed folder without text files is passed over without a message: of three entries in the
    // first case, two patients are written.
    std::filesystem::create_directories(input + "/Data/EMPTY");

    platform::sys::ScopedClock clock(Day(2026, 12, 12));
    Seen seen;
    ConversionRun run(seen.Sinks());
    EXPECT_EQ(run.Run(input, output, 12, kEnglishUs), c.outcome);
    EXPECT_EQ(seen.messages, c.messages);
    VelKjfFile::KjfFileReader reader;
    reader.Open(output + "/Dec_12.KJF");
    std::vector<std::string> lastNames;
    for (int n = 1; n <= reader.PatientCount(); ++n) lastNames.push_back(reader.ReadPatient(n).patient.data1.m_szLastName);
    EXPECT_EQ(lastNames, c.lastNames);
    // The reason is searched for in the whole log, since in a failed run the closing line about
    // the kept patients follows it.
    EXPECT_TRUE(std::any_of(seen.log.begin(), seen.log.end(),
                            [&](const std::string& line) { return line.rfind(c.logLine, 0) == 0; }))
        << c.logLine;
    if (c.outcome == RunOutcome::Failed) {
        EXPECT_EQ(seen.log.back().rfind("run: end after the failure", 0), 0U) << seen.log.back();
    }
}

// A list shorter than announced and a folder name with path parts both end the run with text 20,
// and the patients before that point stay in the file. With the bad entry in second place "Smith"
// is kept; in first place the file is written with no patients. The last name is the part before
// the comma or, without one, the last word, as in "Müller".
INSTANTIATE_TEST_SUITE_P(Cases, ConversionRunTextFilesTest, ::testing::Values(
    TextFilesCase{"every_listed_patient", 3, {{"SMITH", "Smith, John"}, {"EMPTY", "Nobody"}, {"M\xfcLLER", "J\xfcrgen M\xfcller"}},
                  RunOutcome::Written, {}, {"Smith", "Müller"}, "run: end, 2 patients written"},
    TextFilesCase{"fewer_entries_than_announced", 3, {{"SMITH", "Smith, John"}}, RunOutcome::Failed, {"text 20"},
                  {"Smith"}, "run: ended, patname.dat announces 3 patients and holds 1"},
    TextFilesCase{"folder_name_leaving_data", 2, {{"SMITH", "Smith, John"}, {"../../escape", "Eve"}}, RunOutcome::Failed,
                  {"text 20"}, {"Smith"}, "run: ended, patname.dat entry 2 names the folder"},
    TextFilesCase{"folder_name_with_a_backslash", 1, {{"..\\..\\escape", "Eve"}}, RunOutcome::Failed, {"text 20"}, {},
                  "run: ended, patname.dat entry 1 names the folder"},
    TextFilesCase{"absolute_folder_name", 1, {{"/tmp", "Eve"}}, RunOutcome::Failed, {"text 20"}, {},
                  "run: ended, patname.dat entry 1 names the folder"}),
    [](const ::testing::TestParamInfo<TextFilesCase>& info) { return std::string(info.param.name); });

// A failed patient record, like a failed creation or closing of the file, leaves the old file in
// place. Failures at a storage or at another stream replace it with what was written so far. For
// "2/Visits" the file shows two patients and the log counts one as kept, because storage 2 exists
// but is not complete; when storage 2 itself cannot be created, both numbers are 1.
INSTANTIATE_TEST_SUITE_P(Cases, ConversionRunWriteFaultTest, ::testing::Values(
    WriteFaultCase{"patient_record_on_a_full_disk", WriteStep::Write, "2/Patient", STG_E_MEDIUMFULL,
                   {"The write operation was not completed because there is no space left on the storage device."},
                   -1, "run: ended, patient storage 2 (ID 2) cannot be written"},
    WriteFaultCase{"patient_record_refused_otherwise", WriteStep::Write, "1/Patient", STG_E_INSUFFICIENTMEMORY,
                   {"Data cannot be written for reasons other than no access or space."}, -1,
                   "run: ended, patient storage 1 (ID 1) cannot be written"},
    WriteFaultCase{"patient_storage_not_created", WriteStep::CreateStorage, "2", STG_E_INSUFFICIENTMEMORY,
                   {"text 50|Patient: CreateStorage |2"}, 1, "run: end after the failure, 1 patients kept"},
    WriteFaultCase{"logbook_stream_not_created", WriteStep::CreateStream, "1/Logbook", STG_E_MEDIUMFULL,
                   {"text 50|Logbook: |1"}, 1, "run: end after the failure, 0 patients kept"},
    WriteFaultCase{"visits_stream_not_created", WriteStep::CreateStream, "2/Visits", STG_E_MEDIUMFULL,
                   {"text 50|Visits: |2"}, 2, "run: end after the failure, 1 patients kept"},
    WriteFaultCase{"logbook_entry_not_written", WriteStep::Write, "1/Logbook", STG_E_WRITEFAULT,
                   {"text 51|Logbook: |1"}, 1, "run: end after the failure, 0 patients kept"},
    WriteFaultCase{"logbook_not_released", WriteStep::Release, "1/Logbook", STG_E_WRITEFAULT,
                   {"text 51|Logbook: |1"}, 1, "run: end after the failure, 0 patients kept"},
    WriteFaultCase{"patient_storage_not_released", WriteStep::Release, "2", STG_E_WRITEFAULT,
                   {"text 51|Patient: |2"}, 2, "run: end after the failure, 1 patients kept"},
    WriteFaultCase{"file_not_created", WriteStep::CreateFile, "", STG_E_ACCESSDENIED,
                   {"text 46|(Check target directory.)"}, -1, "run: ended, the file cannot be created"},
    WriteFaultCase{"file_not_closed", WriteStep::CloseFile, "", STG_E_MEDIUMFULL,
                   {"text 47|" + std::string("/Dec_12.KJF") +
                        "|The write operation was not completed because there is no space left on the storage device."}, -1, "run: the file cannot be closed"}),
    [](const ::testing::TestParamInfo<WriteFaultCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace VelKjfConv
