#pragma once
// The converter's input folders as the older program left them, written
// with SQLite's own API: the single-table layout (PATIENT.DB with 30 fields,
// LOGBOOK.DB with 8). Dates are date columns ("YYYY-MM-DD" texts, written as
// given so that impossible dates can be stored), times minutes after
// midnight, blood glucose and code whole numbers.
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace legacy::testing {

struct SingleTablePatient {
    long id = 0;
    std::string name; // UTF-8, as one text
    double hypo = 0, low = 0, high = 0;
    std::array<std::optional<std::string>, 4> visits; // fields 26 to 29; nullopt is blank
};

struct SingleTableLogbookRow {
    long id = 0;
    std::string date;                 // "YYYY-MM-DD"
    std::optional<long long> minutes; // nullopt is blank
    long long bg = 0;
    std::optional<double> insulin1, insulin2;
    long long code = 0;
};

void WriteSingleTableLayout(const std::string& folder, const std::vector<SingleTablePatient>& patients,
                            const std::vector<SingleTableLogbookRow>& logbook);

} // namespace legacy::testing
