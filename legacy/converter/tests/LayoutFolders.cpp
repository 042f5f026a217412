#include "LayoutFolders.h"

#include <cctype>
#include <filesystem>

#include <map>

#include "legacy/testing/ConverterInputFixture.h"

namespace VelKjfConv::testing {

namespace {

std::optional<std::string> Blank() { return std::nullopt; }

std::string PatLine(std::map<int, std::string> tokens) {
    tokens[1] = tokens.count(1) ? tokens[1] : "1";
    std::string line;
    for (int n = 1; n <= tokens.rbegin()->first; ++n) {
        if (n > 1) line += '\t';
        line += tokens.count(n) ? tokens[n] : "";
    }
    return line;
}

} // namespace

void WriteSingleTableFolder(const std::string& folder) {
    std::vector<legacy::testing::SingleTableLogbookRow> rows = {
        {3, "2025-01-02", 485, 120, 4.0, 2.5, 1120},    // meal 1, 1 unit, event 3024
        {3, "2025-01-01", 0, 0, std::nullopt, std::nullopt, 18120}, // control, "H"
        {3, "2025-02-30", 60, 99, 1.0, 1.0, 0},         // 30 February: passed over
        {3, "2025-01-03", 1439, 250, 1.0, std::nullopt, 3993},
        {1, "2025-05-05", 720, 101, std::nullopt, 6.0, 23456}};
    // Every digit in every place of the code.
    for (int digit = 0; digit <= 9; ++digit)
        rows.push_back({1, "2025-06-0" + std::to_string(digit == 0 ? 1 : digit), 600 + digit, 100 + digit, 1.0, 2.0,
                        (digit % 2) * 10000 + digit * 1111});
    legacy::testing::WriteSingleTableLayout(
        folder,
        {{3, "Müller, Jürgen", 50, 70, 160, {"2025-01-10", Blank(), "2025-02-30", "2025-03-01"}},
         {1, "Jane Doe", 55, 80, 180, {}},
         {2, "  Cher ", 60, 90, 200, {}}},
        rows);
}

void WriteSplitFolder(const std::string& folder) {
    using Row = legacy::testing::SplitRow;
    auto row = [](std::size_t size, std::initializer_list<std::pair<std::size_t, const char*>> fields) {
        Row r(size);
        for (const auto& [index, text] : fields) r[index] = text;
        return r;
    };
    legacy::testing::WriteSplitLayout(
        folder,
        {row(6, {{0, "7"}, {1, "P-7"}, {2, "Müller"}, {3, "Jürgen"}, {4, "Dr."}, {5, "19600229"}}),
         row(6, {{0, "8"}, {1, "P-8"}, {2, "Doe"}, {3, "Jane"}, {5, "19601331"}})},
        {row(8, {{0, "7"}, {1, "20250102"}, {2, "081530"}, {3, "120.5"}, {4, "4"}, {5, "2.5"}, {6, "1"}, {7, "3412H"}}),
         row(8, {{0, "7"}, {1, "20250101"}, {2, "070000"}, {3, "95"}, {7, "81200"}}),
         row(8, {{0, "7"}, {1, "20250230"}, {2, "081500"}, {3, "99"}, {7, "00000"}}),
         row(8, {{0, "8"}, {1, "20250103"}, {2, "235959"}, {3, "0"}, {7, "05678"}}),
         row(8, {{0, "8"}, {1, "20250104"}, {2, "120000"}, {3, "150"}, {7, "99999"}})},
        std::vector<Row>{row(30, {{0, "7"}, {1, "50"}, {2, "70"}, {3, "160"}, {25, "20250110"}, {27, "20250230"},
                                  {28, "20250301"}, {29, "4711"}})},
        std::vector<Row>{row(13, {{0, "7"}, {1, "1"}, {2, "3"}, {3, "Hauptstraße 1"}, {4, "Hof"}, {5, "D"},
                                  {6, "50667"}, {7, "Köln"}, {8, "0221 1"}, {9, "2"}, {10, "1990"}, {11, "1991"}})});
}

void WriteTextFilesFolder(const std::string& folder) {
    legacy::testing::WritePatname(folder, 3,
                                  {{"SMITH", "Smith, John"}, {"M\xfcLLER", "J\xfcrgen M\xfcller"}, {"CHER", "Cher"}});
    legacy::testing::PatFileHeader header;
    const std::string day = "03/15/2025";
    legacy::testing::WritePatFile(
        folder + "/Data/SMITH/A.pat", header,
        {PatLine({{2, day}, {3, "8:05"}, {4, "0"}, {6, "123"}, {8, "1"}}),
         PatLine({{2, day}, {3, "8:05"}, {4, "1"}, {12, "4.5"}, {13, "012"}, {14, "10"}, {15, "024"}}),
         PatLine({{2, day}, {3, "8:05"}, {4, "2"}, {22, "3"}}),
         PatLine({{2, day}, {3, "9:00"}, {4, "3"}, {23, "2"}, {24, "1:30"}}),
         PatLine({{2, day}, {3, "10:00"}, {4, "4"}, {25, "9"}, {26, "12"}}),
         PatLine({{2, day}, {3, "10:00"}, {4, "5"}, {27, "1"}, {28, "42"}}),
         PatLine({{2, day}, {3, "11:00"}, {4, "6"}, {20, "6.5"}}),
         PatLine({{2, day}, {3, "11:00"}, {4, "7"}, {21, "1.5"}}),
         PatLine({{2, day}, {3, "12:00"}, {4, "8"}, {6, "1"}}),
         PatLine({{2, day}, {3, "13:00"}, {4, "9"}, {6, "LO"}}),
         PatLine({{2, day}, {3, "14:00"}, {4, "10"}, {6, "HI"}}),
         PatLine({{2, "02/30/2025"}, {3, "15:00"}, {4, "0"}, {6, "1"}})});
    header.device = "X";
    legacy::testing::WritePatFile(folder + "/Data/SMITH/B.pat", header,
                                  {PatLine({{2, "03/16/2025"}, {3, "07:30"}, {4, "0"}, {6, "98.5"}})});
    legacy::testing::WritePatFile(folder + "/Data/M\u00fcLLER/X.PAT", header,
                                  {PatLine({{2, day}, {3, "8:05"}, {4, "0"}, {6, "140"}})});
    legacy::testing::WritePatFile(folder + "/Data/CHER/C.pat", header, {});
}

void WriteTextFilesFolderInCapitals(const std::string& folder) {
    namespace fs = std::filesystem;
    WriteTextFilesFolder(folder);
    fs::rename(folder + "/patname.dat", folder + "/PATNAME.DAT");
    fs::rename(folder + "/Data", folder + "/DATA");
    for (const fs::directory_entry& patient : fs::directory_iterator(folder + "/DATA"))
        for (const fs::directory_entry& file : fs::directory_iterator(patient.path())) {
            std::string name = file.path().filename().string();
            for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            fs::rename(file.path(), patient.path() / name);
        }
}

} // namespace VelKjfConv::testing
