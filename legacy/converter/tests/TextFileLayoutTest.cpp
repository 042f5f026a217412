/*
 * Covers the text-file layout from the patient list down to single lines of a patient's file.
 * ReadPatnameList is run on lists that are whole, short or cut, and IsOneFolderComponent decides
 * which folder names may be used. PatLineReader is then fed tab-separated lines and fills a
 * LayoutPatient with logbook entries, measurements and notes on what it passed over. Lines with
 * the same date and time share one logbook entry, so several cases depend on the order of their
 * lines.
 */
#include <gtest/gtest.h>

#include <map>

#include "LogbookEntryBuilder.h"
#include "PatientHeader.h"
#include "TextFileLayout.h"
#include "legacy/testing/ConverterInputFixture.h"
#include "testing/TempDir.h"

namespace VelKjfConv {
namespace {

using testing::Entry;

// A ".pat" data line: tokens by their number (from 1), joined by TAB.
std::string Line(std::map<int, std::string> tokens) {
    // The highest token number sets the length of the line, so the map must not be empty. Tokens 1
    // and 3 alone give the first text, two tabs and the third text.
    std::string line;
    for (int n = 1; n <= tokens.rbegin()->first; ++n) {
        if (n > 1) line += '\t';
        // A number without a text adds nothing between its tabs, so the later tokens keep their
        // positions.
        line += tokens.count(n) ? tokens[n] : "";
    }
    return line;
}

// Builds a line of the sort the reader takes, which has 1 as its first token; a line starting with
// 2 yields neither an entry nor a note. With kind 0 and token 6 set to 123, the kind is followed
// by two tabs and then 123, because token 5 is empty.
std::string Reading(const char* date, const char* time, const char* kind, std::map<int, std::string> more = {}) {
    // The four fixed tokens are written over whatever the caller put under these numbers, so
    // further values start at token 5.
    more[1] = "1";
    more[2] = date;
    more[3] = time;
    more[4] = kind;
    return Line(more);
}

// A list to write and what reading it must give. The announced count and the entries are separate
// so that they can disagree.
struct PatnameCase {
    const char* name;
    int announced;
    std::vector<legacy::testing::PatnameFixtureEntry> entries;
    // Number of bytes the written file is cut to; nullopt leaves it whole.
    std::optional<std::size_t> cutAt;
    // Expected answer of ReadPatnameList. A list that ends too early is still readable; only the
    // case cut to 4 bytes is not.
    bool readable;
    std::vector<std::string> folders; // as read
    // True when all announced entries were read. Three announced with two present gives false,
    // while one announced with two present gives true, because the surplus entry is not looked at.
    bool complete;
};

class PatnameTest : public ::testing::TestWithParam<PatnameCase> {};

TEST_P(PatnameTest, ReadsTheAnnouncedEntriesAsFarAsTheFileHoldsThem) {
    const PatnameCase& c = GetParam();
    beacon::testing::TempDir dir;
    legacy::testing::WritePatname(dir.Path(), c.announced, c.entries, c.cutAt);
    PatnameList list;
    ASSERT_EQ(ReadPatnameList(dir.File("patname.dat"), list), c.readable);
    // For an unreadable file only the answer counts, so the content of list is not compared.
    if (!c.readable) return;
    std::vector<std::string> folders;
    for (const PatnameEntry& e : list.entries) folders.push_back(e.folder);
    EXPECT_EQ(folders, c.folders);
    EXPECT_EQ(list.complete, c.complete);
    // The count stays as the file states it, even when fewer entries could be read.
    EXPECT_EQ(list.announced, c.announced);
}

// The cut case adds up to 33 bytes, in which 5 and 11 are the lengths of SMITH and its name. The
// first entry is therefore whole and the second breaks off, so one folder is expected and the list
// is incomplete. A count of 17 must also come back as 17, although no entry follows it.
INSTANTIATE_TEST_SUITE_P(Cases, PatnameTest, ::testing::Values(
    PatnameCase{"two_entries", 2, {{"SMITH", "Smith, John"}, {"DOE", "Jane Doe"}}, std::nullopt, true,
                {"SMITH", "DOE"}, true},
    PatnameCase{"count_over_sixteen_uses_byte_five", 17, {}, std::nullopt, true, {}, false},
    PatnameCase{"fewer_than_announced", 3, {{"SMITH", "Smith, John"}, {"DOE", "Jane Doe"}}, std::nullopt, true,
                {"SMITH", "DOE"}, false},
    PatnameCase{"cut_inside_the_second_name", 2, {{"SMITH", "Smith, John"}, {"DOE", "Jane Doe"}}, 6 + 1 + 2 + 5 + 1 + 11 + 7,
                true, {"SMITH"}, false},
    PatnameCase{"entries_beyond_the_count_are_not_read", 1, {{"SMITH", "Smith, John"}, {"DOE", "Jane Doe"}},
                std::nullopt, true, {"SMITH"}, true},
    PatnameCase{"shorter_than_its_count", 1, {}, 4, false, {}, false}),
    [](const ::testing::TestParamInfo<PatnameCase>& info) { return std::string(info.param.name); });

TEST(PatnameTest, NamesAndFoldersAreWindows1252) {
    beacon::testing::TempDir dir;
    // The escape \xfc is the single Windows-1252 byte for ü, which the reader has to convert for
    // both the folder and the name. A hex escape takes in all hex digits that follow, so this
    // spelling works only because the next letters, L, l and r, are none.
    legacy::testing::WritePatname(dir.Path(), 1, {{"M\xfcLLER", "M\xfcller, J\xfcrgen"}});
    PatnameList list;
    ASSERT_TRUE(ReadPatnameList(dir.File("patname.dat"), list));
    // Keeps the two checks below from indexing an empty list.
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.entries[0].folder, "MüLLER");
    EXPECT_EQ(list.entries[0].name, "Müller, Jürgen");
}

TEST(FolderComponentTest, OnlyOneFolderBelowDataIsTaken) {
    // Two dots are refused only as the whole name: "..x" is an ordinary folder name and is
    // accepted.
    for (const char* good : {"SMITH", "MüLLER", "a b", "..x"}) EXPECT_TRUE(IsOneFolderComponent(good)) << good;
    // Refused are the empty name, the names for the current and the parent folder, both kinds of
    // slash, a colon and control characters such as tab and newline.
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "C:x", "/etc", "a\nrun: end", "a\tb"})
        EXPECT_FALSE(IsOneFolderComponent(bad)) << bad;
    // Tested apart from the loop because a plain literal would end at the zero byte and arrive as
    // "a", a good name. The length 3 keeps the zero byte in the string.
    EXPECT_FALSE(IsOneFolderComponent(std::string("a\0b", 3)));
}

// Lines given to one reader in order, and everything it must have collected after the last of
// them.
struct LineCase {
    const char* name;
    std::vector<std::string> lines;
    // One entry for each time that had a usable line. A later line for the same time changes the
    // same entry: carbohydrates of 3 followed by a blank value end as 0.
    std::vector<VelKjfFormat::tagLOGBOOKENTRYX> logbook;
    // An HbA1c value has code 1003 and a ketone value 1002. These lines start no logbook entry,
    // and a ketone value of 0 gives no measurement.
    std::vector<std::pair<std::uint32_t, float>> measurements; // code, value
    // Just the reasons, in the order of the lines; where the reader was is not compared.
    std::vector<std::string> passedOverWhy;
};

class PatLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(PatLineTest, ReadsTheLineIntoTheCollections) {
    const LineCase& c = GetParam();
    // The reader writes into this patient, so it is created first and its collections are compared
    // only after EndOfFile.
    LayoutPatient out{ConverterPatient(true), {}, {}};
    PatLineReader reader(out);
    for (const std::string& line : c.lines) reader.Line(line, "x");
    reader.EndOfFile();
    EXPECT_EQ(*out.patient.logbook, c.logbook);
    std::vector<std::pair<std::uint32_t, float>> measurements;
    for (const auto& m : *out.patient.measurements) {
        EXPECT_EQ(m.record.m_lID, 0);
        // All cases with measurements use 03/15/2025, so the converted date is fixed here. A case
        // with another date would need its own expected value.
        EXPECT_EQ(m.record.m_szDate, "20250315");
        measurements.emplace_back(m.record.m_dwMID, m.record.m_fValue);
    }
    EXPECT_EQ(measurements, c.measurements);
    std::vector<std::string> why;
    for (const PassedOver& p : out.passedOver) why.push_back(p.why);
    EXPECT_EQ(why, c.passedOverWhy);
}

// An entry that holds nothing but its time. The 3 is the range of an entry without a reading; a
// number sets it to 1, LO to 0 and HI to 2. A reading given as 0 is still a reading and gets range
// 1.
VelKjfFormat::tagLOGBOOKENTRYX At(const char* time) {
    return Entry(0, "20250315", time, 0, 3, {0, 0, 0}, 0, 0, 0, {0, 0, 0, 0}, 0);
}

// A template, so that each case can pass a lambda that sets just the fields its lines change. All
// others are compared with the values from At.
template <class F>
VelKjfFormat::tagLOGBOOKENTRYX With(const char* time, F change) {
    VelKjfFormat::tagLOGBOOKENTRYX e = At(time);
    change(e);
    return e;
}

// Insulin "012 Rapid" becomes 2012 and event 12 becomes 3012, the leading number plus 2000 or
// 3000. Exercise of 546:07 is 546 * 60 + 7 = 32767 minutes, the largest 16-bit value, so 546:08 is
// passed over. 307445734561825861 hours times 60 is 44 more than 2 to the power of 64 and would
// wrap round to 44 minutes. A line is taken whole or not at all: a bad second dose also discards
// the good first one. 1e-40 is refused although a float could hold it with reduced precision.
INSTANTIATE_TEST_SUITE_P(Cases, PatLineTest, ::testing::Values(
    LineCase{"blood_glucose_and_its_flag", {Reading("03/15/2025", "8:05", "0", {{6, "123"}, {8, "1"}})},
             {With("080500", [](auto& e) { e.m_fBG = 123, e.m_sRange = 1, e.m_lFlags = 1; })}, {}, {}},
    LineCase{"lo_and_hi", {Reading("03/15/2025", "08:05", "0", {{6, "LO"}}), Reading("03/15/2025", "09:05", "0", {{6, "HI"}})},
             {With("080500", [](auto& e) { e.m_fBG = 9, e.m_sRange = 0; }),
              With("090500", [](auto& e) { e.m_fBG = 601, e.m_sRange = 2; })}, {}, {}},
    LineCase{"control_kinds_nine_and_ten", {Reading("03/15/2025", "08:05", "9", {{6, "88"}}),
                                            Reading("03/15/2025", "08:06", "10", {{6, "99"}})},
             {With("080500", [](auto& e) { e.m_fBG = 88, e.m_sRange = 1, e.m_sControl = 1; }),
              With("080600", [](auto& e) { e.m_fBG = 99, e.m_sRange = 1, e.m_sControl = 1; })}, {}, {}},
    LineCase{"insulin_doses_and_codes",
             {Reading("03/15/2025", "08:05", "1", {{12, "4.5"}, {13, "012 Rapid"}, {14, "10"}, {15, "024"}, {16, ""}})},
             {With("080500", [](auto& e) { e.m_fInsulin = {4.5F, 10, 0}, e.m_lInsType = {2012, 2024, 0}; })}, {}, {}},
    LineCase{"carbohydrates_merge_into_the_reading_of_the_same_time",
             {Reading("03/15/2025", "08:05", "0", {{6, "140"}}), Reading("03/15/2025", "08:05", "2", {{22, "3"}}),
              Reading("03/15/2025", "08:05", "2", {{22, ""}})},
             {With("080500", [](auto& e) { e.m_fBG = 140, e.m_sRange = 1, e.m_sBE = 0; })}, {}, {}},
    LineCase{"exercise_intensity_and_duration", {Reading("03/15/2025", "08:05", "3", {{23, "2"}, {24, "1:30"}})},
             {With("080500", [](auto& e) { e.m_sSportIntensity = 2, e.m_sSportDuration = 90; })}, {}, {}},
    LineCase{"events_with_meanings_of_their_own",
             {Reading("03/15/2025", "08:05", "4", {{25, "9"}, {26, "12"}}),
              Reading("03/15/2025", "08:05", "5", {{27, "1"}, {28, "42"}})},
             {With("080500", [](auto& e) { e.m_sHypo = 1, e.m_lEvent = {0, 3012, 0, 3042}, e.m_sMT = 1, e.m_sControl = 1; })},
             {}, {}},
    LineCase{"hba1c_and_ketones", {Reading("03/15/2025", "08:05", "6", {{20, "6.5"}}),
                                   Reading("03/15/2025", "08:05", "7", {{21, "0"}}),
                                   Reading("03/15/2025", "08:06", "7", {{21, "1.5"}})},
             {}, {{1003, 6.5F}, {1002, 1.5F}}, {}},
    LineCase{"impossible_dates_and_times_are_passed_over",
             {Reading("02/30/2025", "08:05", "0", {{6, "1"}}), Reading("00/10/2025", "08:05", "0", {{6, "1"}}),
              Reading("03/15/0099", "08:05", "0", {{6, "1"}}), Reading("03/15/2025", "24:00", "0", {{6, "1"}}),
              Reading("03/15/2025", "123:00", "0", {{6, "1"}}), Reading("03/15/2025", "8:61", "0", {{6, "1"}})},
             {}, {}, {"no valid date", "no valid date", "no valid date", "no valid time", "no valid time", "no valid time"}},
    LineCase{"other_lines_and_kinds_are_left_out",
             {Line({{1, "2"}, {2, "03/15/2025"}, {3, "08:05"}, {4, "0"}, {6, "1"}}),
              Reading("03/15/2025", "08:05", "8"), Reading("03/15/2025", "08:05", "11"), ""},
             {}, {}, {"no item kind the converter takes", "no item kind the converter takes"}},
    // A line whose value cannot be stored starts no entry and changes none.
    LineCase{"a_reading_that_is_no_number_starts_no_entry", {Reading("03/15/2025", "08:05", "0", {{6, "12x"}})},
             {}, {}, {"the blood glucose 12x is no number"}},
    LineCase{"a_reading_beyond_a_float_starts_no_entry",
             {Reading("03/15/2025", "08:05", "9", {{6, "1e39"}}), Reading("03/15/2025", "08:06", "0", {{6, "-1e39"}})},
             {}, {}, {"the blood glucose 1e39 does not fit a 4-byte float",
                      "the blood glucose -1e39 does not fit a 4-byte float"}},
    LineCase{"a_bad_dose_leaves_its_entry_as_it_was",
             {Reading("03/15/2025", "08:05", "0", {{6, "120"}}),
              Reading("03/15/2025", "08:05", "1", {{12, "4"}, {13, "012"}, {14, "1e39"}, {15, "024"}}),
              Reading("03/15/2025", "08:05", "1", {{16, "x"}}), Reading("03/15/2025", "08:05", "2", {{22, "3"}})},
             {With("080500", [](auto& e) { e.m_fBG = 120, e.m_sRange = 1, e.m_sBE = 3; })}, {},
             {"the dose 2 1e39 does not fit a 4-byte float", "the dose 3 x is no number"}},
    LineCase{"the_entry_a_bad_line_did_not_start_begins_with_the_next_good_line",
             {Reading("03/15/2025", "08:05", "0", {{6, "1e39"}}), Reading("03/15/2025", "08:05", "1", {{12, "4"}})},
             {With("080500", [](auto& e) { e.m_fInsulin = {4, 0, 0}; })}, {},
             {"the blood glucose 1e39 does not fit a 4-byte float"}},
    // Hours are bounded before they become minutes: no count of digits wraps round.
    LineCase{"exercise_durations_at_and_past_the_field",
             {Reading("03/15/2025", "08:01", "3", {{23, "1"}, {24, "546:07"}}),
              Reading("03/15/2025", "08:02", "3", {{23, "1"}, {24, "546:08"}}),
              Reading("03/15/2025", "08:03", "3", {{23, "1"}, {24, "307445734561825861:00"}}),
              Reading("03/15/2025", "08:04", "3", {{23, "1"}, {24, "99999999999999999999999:00"}}),
              Reading("03/15/2025", "08:05", "3", {{23, "1"}, {24, "-99999999999999999999999:00"}}),
              Reading("03/15/2025", "08:06", "3", {{23, "1"}, {24, "0:00"}})},
             {With("080100", [](auto& e) { e.m_sSportIntensity = 1, e.m_sSportDuration = 32767; }),
              With("080500", [](auto& e) { e.m_sSportIntensity = 1; }),
              With("080600", [](auto& e) { e.m_sSportIntensity = 1; })}, {},
             {"the exercise duration 546:08 does not fit the exchange file",
              "the exercise duration 307445734561825861:00 does not fit the exchange file",
              "the exercise duration 99999999999999999999999:00 does not fit the exchange file"}},
    // A reading too small for a float would reach the file as 0, "no reading".
    LineCase{"readings_below_a_float_are_passed_over_like_those_beyond",
             {Reading("03/15/2025", "08:01", "0", {{6, "4.9e-324"}}), Reading("03/15/2025", "08:02", "0", {{6, "1e-310"}}),
              Reading("03/15/2025", "08:03", "0", {{6, "1e-40"}}), Reading("03/15/2025", "08:04", "0", {{6, "1e-400"}}),
              Reading("03/15/2025", "08:05", "0", {{6, "0"}})},
             {With("080500", [](auto& e) { e.m_fBG = 0, e.m_sRange = 1; })}, {},
             {"the blood glucose 4.9e-324 does not fit a 4-byte float",
              "the blood glucose 1e-310 does not fit a 4-byte float",
              "the blood glucose 1e-40 does not fit a 4-byte float",
              "the blood glucose 1e-400 does not fit a 4-byte float"}},
    LineCase{"measurements_beyond_a_float", {Reading("03/15/2025", "08:05", "6", {{20, "1e39"}}),
                                             Reading("03/15/2025", "08:06", "7", {{21, "1e400"}})},
             {}, {}, {"the HbA1c 1e39 does not fit a 4-byte float",
                      "the ketone value 1e400 does not fit a 4-byte float"}}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace VelKjfConv
