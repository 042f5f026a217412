#pragma once
// The converter's input folders as the older program left them, as Paradox
// tables (code page 1252): the single-table layout (PATIENT.DB with 30
// fields, LOGBOOK.DB with 8). Dates are date fields ("YYYY-MM-DD" texts; a
// text that is no calendar day cannot be held and is left blank), times
// minutes after midnight, blood glucose and code whole numbers.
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

// The split layout: the ID a whole number, every other field a text
// ("YYYYMMDD", "HHMMSS", the code of five characters) or blank (nullopt),
// by position.
using SplitRow = std::vector<std::optional<std::string>>;

// PATIENT.DB (rows of 6 fields), LOGBOOK.DB (8), and PAT_CA.DB (30) and
// PAT_DC.DB (13) when given; a row shorter than its table is blank at the end.
void WriteSplitLayout(const std::string& folder, const std::vector<SplitRow>& patients,
                      const std::vector<SplitRow>& logbook, const std::optional<std::vector<SplitRow>>& targets,
                      const std::optional<std::vector<SplitRow>>& details);

// "patname.dat" with `announced` patients (byte 5 x 16 + byte 4) and the
// entries (folder and name as Windows-1252 bytes); `cutAt` cuts the file to
// that many bytes.
struct PatnameFixtureEntry {
    std::string folder;
    std::string name;
};
void WritePatname(const std::string& folder, int announced, const std::vector<PatnameFixtureEntry>& entries,
                  std::optional<std::size_t> cutAt = std::nullopt);

// A ".pat" file: the seven header lines (device, PID, high, low, hypo) and
// the data lines as given, each ended by CR LF.
struct PatFileHeader {
    std::string device = "D-00012345";
    std::string pid = "PID-0000000000000001";
    std::string high = "180", low = "70", hypo = "50";
};
void WritePatFile(const std::string& path, const PatFileHeader& header, const std::vector<std::string>& lines);

} // namespace legacy::testing
