/*
 * Writes small split-layout databases into a temporary folder, reads them back through the split
 * reader and compares each patient with one built by hand. ReadAll opens the folder, reads the
 * field counts, confirms the layout and collects the patients. ExpectSamePatient then compares
 * record by record. Expected patients start from ConverterPatient defaults, so a test sets just
 * the fields the tables should supply. Rows that cannot be used must show up in the patient's
 * passedOver notes instead of in the data.
 */
#include <gtest/gtest.h>

#include "LogbookEntryBuilder.h"
#include "PatientHeader.h"
#include "SplitLayout.h"
#include "legacy/testing/ConverterInputFixture.h"
#include "platform/legacydb/EngineCodes.h"
#include "testing/TempDir.h"

namespace VelKjfConv {
namespace {

using legacy::testing::SplitRow;
using testing::Entry;

// Row of `size` blank fields with the given ones filled.
SplitRow Row(std::size_t size, std::initializer_list<std::pair<std::size_t, const char*>> fields) {
    // The row gets its full width first, so each index in the list must be below size. Fields not
    // named stay blank, which is how the tests express a missing value.
    SplitRow row(size);
    for (const auto& [index, text] : fields) row[index] = text;
    return row;
}

std::vector<LayoutPatient> ReadAll(const std::string& folder, int gramsPerUnit) {
    // The checks in this function are EXPECT because a googletest ASSERT returns without a value
    // and so cannot stand in a function that returns the patients.
    std::unique_ptr<platform::legacydb::LegacyDatabase> database;
    EXPECT_EQ(platform::legacydb::LegacyDatabase::Open(folder, database), platform::legacydb::kOk);
    std::vector<LayoutPatient> patients;
    std::string message;
    SplitFieldCounts counts;
    EXPECT_EQ(ReadSplitFieldCounts(*database, folder, counts, message), platform::legacydb::kOk) << message;
    EXPECT_TRUE(IsSplitLayout(counts));
    EXPECT_EQ(ReadSplitPatients(*database, folder, gramsPerUnit,
                                [&](LayoutPatient& p) {
                                    // Each patient is copied out of the callback's reference,
                                    // because the tests look at them after the reader has
                                    // returned. Returning true for each one lets the tests expect
                                    // the complete list.
                                    patients.push_back(p);
                                    return true;
                                },
                                message),
              platform::legacydb::kOk)
        << message;
    return patients;
}

// Record by record, so that a difference shows where it is.
void ExpectSamePatient(const VelKjfFile::KjfPatient& actual, const VelKjfFile::KjfPatient& expected) {
    EXPECT_TRUE(actual.patient.data1 == expected.patient.data1) << "record 1";
    EXPECT_TRUE(actual.patient.data2 == expected.patient.data2) << "record 2";
    EXPECT_TRUE(actual.patient.data3 == expected.patient.data3) << "record 3";
    EXPECT_TRUE(actual.patient.data5 == expected.patient.data5) << "record 5";
    EXPECT_TRUE(actual.patient.data6 == expected.patient.data6) << "record 6";
    // The loop below indexes both logbooks with one counter, so a difference in size has to end
    // the comparison here. ASSERT leaves only this helper; the calling test goes on with its next
    // patient.
    ASSERT_EQ(actual.logbook->size(), expected.logbook->size());
    for (std::size_t i = 0; i < actual.logbook->size(); ++i)
        EXPECT_TRUE((*actual.logbook)[i] == (*expected.logbook)[i]) << "logbook entry " << i;
    EXPECT_TRUE(actual.visits == expected.visits) << "visits";
    // Catches a difference in a part of the patient that has no labelled check above, such as the
    // measurements.
    EXPECT_TRUE(actual == expected);
}

// Patient 7 is born on a leap day that exists, as 1960 is divisible by 4, and keeps it. Patient 8
// has month 13, so the birth date is replaced by a default and noted.
const std::vector<SplitRow> kPatients{
    Row(6, {{0, "7"}, {1, "P-7"}, {2, "Müller"}, {3, "Jürgen"}, {4, "Dr."}, {5, "19600229"}}),
    Row(6, {{0, "8"}, {1, "P-8"}, {2, "Doe"}, {3, "Jane"}, {5, "19601331"}})};

// The first two rows stand in reverse date order, and the test expects them back sorted by date.
// The third row has 30 February and the fourth has hour 24 with minute 60, so neither becomes an
// entry. Blank doses in the second row are expected as 0.
const std::vector<SplitRow> kLogbook{
    Row(8, {{0, "7"}, {1, "20250102"}, {2, "081530"}, {3, "120.5"}, {4, "4"}, {5, "2.5"}, {6, "1"}, {7, "3412H"}}),
    Row(8, {{0, "7"}, {1, "20250101"}, {2, "070000"}, {3, "95"}, {7, "81200"}}),
    Row(8, {{0, "7"}, {1, "20250230"}, {2, "081500"}, {3, "99"}, {7, "00000"}}),
    Row(8, {{0, "7"}, {1, "20250103"}, {2, "246000"}, {3, "99"}, {7, "00000"}}),
    Row(8, {{0, "8"}, {1, "20250103"}, {2, "235959"}, {3, "0"}, {7, "00000"}})};

TEST(SplitLayoutTest, TakesTargetsVisitsAndPersonFromTheTwoOptionalTables) {
    beacon::testing::TempDir dir;
    legacy::testing::WriteSplitLayout(
        dir.Path(), kPatients, kLogbook,
        std::vector<SplitRow>{Row(30, {{0, "7"}, {1, "50"}, {2, "70"}, {3, "160"}, {25, "20250110"},
                                       {27, "20250230"}, {28, "20250301"}, {29, "4711"}})},
        std::vector<SplitRow>{Row(13, {{0, "7"}, {1, "1"}, {2, "3"}, {3, "Hauptstraße 1"}, {4, "Hof"}, {5, "D"},
                                       {6, "50667"}, {7, "Köln"}, {8, "0221 1"}, {9, "2"}, {10, "1990"},
                                       {11, "1991"}}),
                              Row(13, {{0, "8"}, {1, "7"}, {2, "4"}, {9, ""}})});
    // The 12 is the grams per unit. The expected 48 and 12 in the logbook entries below are 4
    // times 12 and 1 times 12.
    std::vector<LayoutPatient> patients = ReadAll(dir.Path(), 12);
    // Both patients are indexed below, so the test must stop here if one is absent.
    ASSERT_EQ(patients.size(), 2u);

    VelKjfFile::KjfPatient muller = ConverterPatient(false);
    auto& m = muller.patient;
    m.data1.m_lID = 7;
    m.data1.m_szPID = "P-7";
    m.data1.m_szLastName = "Müller";
    m.data1.m_szFirstName = "Jürgen";
    m.data1.m_szDOB = "19600229";
    m.data2.m_szTitle = "Dr.";
    // The three limits come from fields 1 to 3 of the PAT_CA row, and m_lDID1 from its last field,
    // 29.
    m.data1.m_fHypo = 50;
    m.data1.m_fLow = 70;
    m.data1.m_fHigh = 160;
    m.data3.m_lDID1 = 4711;
    // Coded fields are translated, not copied: gender 1 becomes 249, ethnic group 3 becomes 214
    // and, further down, diabetes type 2 becomes 253.
    m.data1.m_lGender = 249;
    m.data1.m_lEthnic = 214;
    m.data2.m_szStreet1 = "Hauptstraße 1";
    m.data2.m_szStreet2 = "Hof";
    m.data2.m_szCountry = "D";
    m.data2.m_szPostal = "50667";
    m.data2.m_szCity = "Köln";
    m.data2.m_szTelephone = "0221 1";
    m.data1.m_lDiabType = 253;
    m.data1.m_sSinceYear = 1990;
    m.data1.m_sFirstInsulin = 1991;
    *muller.logbook = {Entry(7, "20250101", "070000", 95, 1, {0, 0, 0}, 1, 0, 12, {3024, 0, 0, 0}, 0),
                       Entry(7, "20250102", "081530", 120.5F, 1, {4, 2.5F, 1}, 0, 3, 48, {3023, 3055, 0, 0}, 1)};
    *muller.visits = {{"20250110", 0}, {"20250301", 0}};
    ExpectSamePatient(patients[0].patient, muller);

    // No PAT_CA row, an unknown gender, ethnic group 4 and a blank diabetes type.
    VelKjfFile::KjfPatient doe = ConverterPatient(false);
    // No birth date is set for this patient, so the default from ConverterPatient has to equal the
    // date the reader writes for an impossible one. Gender 7 has no translation and leaves the
    // default, while ethnic group 4 becomes 213.
    doe.patient.data1.m_lID = 8;
    doe.patient.data1.m_szPID = "P-8";
    doe.patient.data1.m_szLastName = "Doe";
    doe.patient.data1.m_szFirstName = "Jane";
    doe.patient.data1.m_lEthnic = 213;
    *doe.logbook = {Entry(8, "20250103", "235959", 0, 3, {0, 0, 0}, 0, 0, 0, {0, 0, 0, 0}, 0)};
    ExpectSamePatient(patients[1].patient, doe);

    std::vector<std::string> skipped;
    for (const LayoutPatient& p : patients)
        for (const PassedOver& skip : p.passedOver) skipped.push_back(skip.where + ": " + skip.why);
    // The order of the notes is part of the expectation: the PAT_CA note comes before those of the
    // logbook, and the logbook notes follow the dates, not the order of the rows in kLogbook. The
    // blank visit field 26 gives no note, unlike field 27 with its impossible date.
    EXPECT_EQ(skipped, (std::vector<std::string>{"PAT_CA.DB patient 7 visit field 27: no valid date",
                                                 "LOGBOOK.DB patient 7 date 20250103 time 246000: no valid time",
                                                 "LOGBOOK.DB patient 7 date 20250230 time 081500: no valid date",
                                                 "PATIENT.DB patient 8 birth date: no valid date, 19000101 written"}));
}

TEST(SplitLayoutTest, WithoutTheDetailsTableThePersonStaysUnknown) {
    beacon::testing::TempDir dir;
    // The two nullopt arguments stand for the optional tables, and the empty list for a logbook
    // without rows. The patient must still be read from PATIENT alone.
    legacy::testing::WriteSplitLayout(dir.Path(), {kPatients[0]}, {}, std::nullopt, std::nullopt);
    std::vector<LayoutPatient> patients = ReadAll(dir.Path(), 12);
    ASSERT_EQ(patients.size(), 1u);
    const auto& p = patients[0].patient.patient;
    EXPECT_EQ(p.data1.m_lGender, 0);
    EXPECT_EQ(p.data1.m_lEthnic, 0);
    EXPECT_EQ(p.data1.m_lDiabType, 0);
    EXPECT_EQ(p.data2.m_szStreet1, "");
    EXPECT_EQ(p.data2.m_szCity, "");
    // An unknown year is -1, whereas the unknown codes above are 0.
    EXPECT_EQ(p.data1.m_sSinceYear, -1);
    EXPECT_EQ(p.data1.m_sFirstInsulin, -1);
    EXPECT_EQ(p.data3.m_lDID1, 0);
}

} // namespace
} // namespace VelKjfConv
