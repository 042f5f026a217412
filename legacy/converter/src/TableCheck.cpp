#include "TableCheck.h"

#include <array>
#include <filesystem>

#include "platform/legacydb/EngineCodes.h"
#include "platform/legacydb/ParadoxFile.h"

namespace VelKjfConv {

TableCheckResult CheckTables(const std::string& folder) {
    static constexpr std::array<const char*, 4> kTables{"PATIENT.DB", "LOGBOOK.DB", "PAT_CA.DB", "PAT_DC.DB"};
    TableCheckResult result;
    for (const char* table : kTables) {
        // The name must match exactly: on a case-blind file system the
        // directory listing tells whether the file carries this very name.
        std::error_code ec;
        bool present = false;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            if (entry.path().filename() == table && entry.is_regular_file()) present = true;
        }
        if (!present) continue;
        result.checked.push_back(table);
        std::string message;
        const int rc = platform::legacydb::CheckParadoxTable((std::filesystem::path(folder) / table).string(), message);
        if (rc == platform::legacydb::kErrNotSupported)
            result.problems.push_back({table, 53, message});
        else if (rc != platform::legacydb::kOk)
            result.problems.push_back({table, 21, message});
    }
    return result;
}

} // namespace VelKjfConv
