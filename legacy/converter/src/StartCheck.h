#pragma once
// What the start button does with the input and output folders before any
// run: refuse with a text, ask for the carbohydrate factor (a database with
// its logbook), or run at once (text files only).
#include <string>

namespace VelKjfConv {

enum class StartAction {
    ShowText,  // show `text`; nothing runs
    AskFactor, // the database layouts: ask for the factor, run on OK
    Run,       // the text-file layout: run without a factor
};

struct StartDecision {
    StartAction action = StartAction::ShowText;
    int text = 0;
    // A database error met while telling the layouts apart ("... [PATIENT.DB]"),
    // shown before the text; the layout then counts as split.
    std::string databaseMessage;
};

StartDecision DecideStart(const std::string& inputFolder, const std::string& outputFolder);

} // namespace VelKjfConv
