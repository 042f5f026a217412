/*
 * Tests the two folders in a fixed order and returns at the first test that settles the outcome.
 * Without PATIENT.DB only the text files count, and with it the output folder must exist before
 * the logbook is looked for. The database is opened only when PATIENT.DB lies beside text files
 * without a logbook, and then only to choose between texts 18 and 19.
 */
#include "StartCheck.h"

#include <filesystem>
#include <memory>

#include "LayoutQueries.h"
#include "TextFileFolders.h"
#include "platform/legacydb/EngineCodes.h"
#include "platform/legacydb/LegacyDatabase.h"

namespace VelKjfConv {

StartDecision DecideStart(const std::string& inputFolder, const std::string& outputFolder) {
    const bool textFiles = TextFileFolders(inputFolder).Patname().has_value();
    if (!HasTableFile(inputFolder, "PATIENT.DB")) {
        return textFiles ? StartDecision{StartAction::Run, 0, {}} : StartDecision{StartAction::ShowText, 23, {}};
    }
    // With an error code is_directory returns false instead of throwing, so an unreachable path
    // also ends in text 12.
    std::error_code ec;
    if (outputFolder.empty() || !std::filesystem::is_directory(outputFolder, ec))
        return {StartAction::ShowText, 12, {}};
    if (HasTableFile(inputFolder, "LOGBOOK.DB")) return {StartAction::AskFactor, 0, {}};
    if (!textFiles) return {StartAction::ShowText, 23, {}};
    // The database cannot be converted without its logbook; which layout it
    // is only chooses the text.
    StartDecision decision{StartAction::ShowText, 19, {}};
    std::unique_ptr<platform::legacydb::LegacyDatabase> database;
    int fields = 0;
    int rc = platform::legacydb::LegacyDatabase::Open(inputFolder, database,
                                                      platform::legacydb::LegacyDatabase::Access::ReadOnly);
    if (rc == platform::legacydb::kOk) rc = FieldCount(*database, "PATIENT", fields, decision.databaseMessage);
    else decision.databaseMessage = "The input folder cannot be opened [PATIENT.DB]";
    // A failed open or count leaves text 19 standing.
    if (rc == platform::legacydb::kOk && fields == 30) decision.text = 18;
    return decision;
}

} // namespace VelKjfConv
