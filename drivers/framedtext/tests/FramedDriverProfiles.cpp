// The three framed-text drivers' simulated meters and the readings they
// hold: what the drivers' own tests and the driver host's tests run against.
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "drivers/framedtext/tests/FramedDriverCases.h"

namespace beacon::framedtext {

using sim::resultLine;

namespace {

// Both the Solenne and the Tellin profile copy this set, so a command added here reaches both
// meters. It must stay above them, because objects in one source file are built in the order they
// are defined.
const std::set<char> kSolenneCommands = {'C', 'S', 'R', '`', 'a', 0x0C};

} // namespace

const DriverCase kSolenne = {
    "VelSLN32",
    "VelSLN32.dll",
    "Glimra Solenne",
    {{{"1", "SW2.01"}, {"2", "HW1"}, {"3", "AB1234567890"}, {"4", "540"}, {"5", "42"}, {"6", "500"}, {"7", "X7"}},
     {{"1", "240131"}, {"2", "083000"}, {"3", "mg/dL"}},
     kSolenneCommands},
    0,
    false};

// Configuration item "2" is left out so that reading the hardware version gives "not in meter".
// The speed commands 'X' and 'B' are left out too; the tests of the faster line insert them.
const DriverCase kRavel = {"VelRVL32",
                           "VelRVL32.dll",
                           "Glimra Ravel",
                           {{{"1", "R1.0"}, {"3", "SN42"}, {"4", "2200"}, {"5", "30"}, {"6", "1000"}, {"7", "R7"}},
                            {{"1", "240131"},
                             {"2", "083000"},
                             {"3", "mmol/L"},
                             {"4", "70"},
                             {"5", "180"},
                             {"A", "PAT-1"},
                             {"G", "10\t1\r11\t2"}},
                            {'C', 'S', '`', 'a', 0x0C, 'Z'}},
                           0x10000,
                           true};

const DriverCase kTellin = {"VelTLN32",
                            "VelTLN32.dll",
                            "Glimra Meridel & Tellin",
                            {{{"1", "T1"}, {"2", "03B"}, {"3", "00012345"}, {"4", "0100"}, {"6", "500"}, {"7", "T7"}},
                             {{"1", "240131"}, {"2", "083000"}, {"3", "mg/dL"}},
                             kSolenneCommands},
                            0,
                            false};

// Readings newest first, as the meters keep them; one a day at noon.
std::vector<std::string> readings(int n)
{
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i) {
        char date[16];
        // Days run from 28 down to 1, so each date exists in its month: i = 0 gives 241228, i = 27
        // gives 241201 and i = 28 gives 241128. Twelve months of 28 days limit n to 336.
        std::snprintf(date, sizeof date, "24%02d%02d", 12 - i / 28, 28 - i % 28);
        lines.push_back(resultLine(80 + i, "1200", date, 0));
    }
    return lines;
}

// The record a plain reading line must give, field by field.
MEASUREMENTREC expected(const std::string& line, uint32_t keptFlags)
{
    // Callers compare whole records with memcmp, so a field not set below has to come back from
    // the driver as zero.
    MEASUREMENTREC r{};
    const int value = std::stoi(line.substr(0, line.find('\t')));
    // The date follows the second tab: in a line that starts with 80, 1200 and 241228 it begins at
    // index 8.
    const size_t dateAt = line.find('\t', line.find('\t') + 1) + 1;
    std::memcpy(r.date, "20", 2);
    std::memcpy(r.date + 2, line.data() + dateAt, 6);
    // The time is not taken from the line, so only lines stamped "1200" can be compared.
    std::memcpy(r.time, "120000", 6);
    r.value = static_cast<float>(value);
    r.range = IR_INRANGE;
    r.flags = static_cast<int32_t>(keptFlags);
    return r;
}

} // namespace beacon::framedtext
