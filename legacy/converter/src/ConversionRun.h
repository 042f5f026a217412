#pragma once
// One conversion of an input folder into one exchange file, without widgets:
// the window passes sinks for its messages, progress bar, counters and
// cancel button, and the run calls them as it goes. The input is the
// single-table or split database (PATIENT.DB with LOGBOOK.DB) and the text
// files that "patname.dat" lists, written after the database's patients.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "LayoutPatient.h"
#include "TextFileFolders.h"
#include "VelKjfFile/KjfFileWriter.h"
#include "platform/locale/LocaleData.h"
#include "platform/sys/OleDate.h"

namespace VelKjfConv {

struct RunSinks {
    // Shows text `number` of the text library with its inserts.
    std::function<void(int number, const std::vector<std::string>& inserts)> message;
    // Shows a text as it is (a database error with the table name).
    std::function<void(const std::string& text)> plainMessage;
    // Asks with text 14 whether an existing file may be replaced.
    std::function<bool()> confirmOverwrite;
    // The state label takes text `number`.
    std::function<void(int number)> state;
    // A pass over `maximum` items begins, stepping by `step`.
    std::function<void(std::int64_t maximum, std::int64_t step)> progressStart;
    // The bar moves to `position` (also to the end when the run ends).
    std::function<void(std::int64_t position)> progressMove;
    // A patient was written: its first and last name and the count so far
    // (the count "0" and an empty name when a cancel reset them).
    std::function<void(const std::string& name, int count)> patientShown;
    // Processes pending window messages; true when the user cancelled.
    std::function<bool()> cancelled;
    // One line of the run's log.
    std::function<void(const std::string& line)> log;
};

enum class RunOutcome {
    Written,   // the file holds every patient
    Refused,   // a check refused the run; no file was touched
    Cancelled, // the user cancelled; no new file
    Failed,    // a failure ended the run (see the messages and the log)
};

class ConversionRun {
public:
    explicit ConversionRun(RunSinks sinks);

    // The file name of a run on `day`: the locale's short month name, "_",
    // the two-digit day and ".KJF" ("Dec_12.KJF").
    static std::string ExchangeFileName(const SYSTEMTIME& day, platform::locale::LCID locale);

    // Converts `inputFolder` into today's file in `outputFolder` (today from
    // the platform clock). `gramsPerUnit` multiplies the carbohydrate units
    // of the database layouts.
    RunOutcome Run(const std::string& inputFolder, const std::string& outputFolder, int gramsPerUnit,
                   platform::locale::LCID locale = platform::locale::LOCALE_USER_DEFAULT);

    // The path of the last run's file ("" before a run).
    const std::string& FilePath() const { return path_; }

private:
    enum class Pass { Go, Stop };
    RunOutcome RunSteps(const std::string& inputFolder, const std::string& outputFolder, int gramsPerUnit,
                        platform::locale::LCID locale);
    // Ends a run an exception ended: its file dropped, `text` shown.
    RunOutcome EndAfterException(const std::string& text, const std::string& why);
    void Log(const std::string& line) const;
    void Show(int text, const std::vector<std::string>& inserts, const std::string& why);
    void ShowPlain(const std::string& text, const std::string& why);
    // Writes the database layout; false when the run ended (outcome_ set).
    bool WriteDatabase(const std::string& inputFolder, int gramsPerUnit, std::int64_t textPatients);
    // Writes the patients "patname.dat" lists; false when the run ended.
    bool WriteTextFiles(TextFileFolders& folders, const std::filesystem::path& patname);
    // Writes one patient; false ends the pass (cancel or a failed write).
    bool WritePatient(LayoutPatient& source, bool textFileLayout);
    void Count(std::int64_t processed);
    RunOutcome Finish(bool complete);

    RunSinks sinks_;
    std::string path_;
    VelKjfFile::KjfFileWriter writer_;
    std::int64_t items_ = 0, step_ = 1, counter_ = 0;
    int written_ = 0;
    bool cancelled_ = false;
    bool dropFile_ = false; // a failure that leaves no file
    bool failed_ = false;
};

} // namespace VelKjfConv
