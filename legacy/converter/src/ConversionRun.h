#pragma once
// One conversion of an input folder into one exchange file, without widgets:
// the window passes sinks for its messages, progress bar, counters and
// cancel button, and the run calls them as it goes.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

    // Converts the single-table database of `inputFolder` into today's file
    // in `outputFolder` (today from the platform clock).
    RunOutcome Run(const std::string& inputFolder, const std::string& outputFolder, int gramsPerUnit,
                   platform::locale::LCID locale = platform::locale::LOCALE_USER_DEFAULT);

    // The path of the last run's file ("" before a run).
    const std::string& FilePath() const { return path_; }

private:
    void Log(const std::string& line) const;

    RunSinks sinks_;
    std::string path_;
};

} // namespace VelKjfConv
