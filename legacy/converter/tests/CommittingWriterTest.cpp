// Conversions while another connection commits to the input folder in a
// loop, as the older program may while it runs: every file written holds
// one version of each table, and versions that stood together.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <set>
#include <thread>

#include "ConversionRun.h"
#include "QuietSinks.h"
#include "VelKjfFile/KjfFileReader.h"
#include "legacy/testing/ConverterInputFixture.h"
#include "platform/legacydb/EngineCodes.h"
#include "platform/legacydb/LegacyDatabase.h"
#include "testing/TempDir.h"

namespace VelKjfConv {
namespace {

using platform::legacydb::LegacyDatabase;

constexpr int kPatients = 12, kRows = 20, kRuns = 15, kCommits = 20;

// A layout's folder with every high target and reading 100, and the
// statements that set them to another version.
struct LayoutCase {
    const char* name;
    std::function<void(const std::string& folder)> write;
    const char* targetTable;
    const char* setTarget; // UPDATE ... = ?
    const char* setReading;
    bool asText;           // the split layout's fields are texts
};

void WriteSingleTable(const std::string& folder) {
    std::vector<legacy::testing::SingleTablePatient> patients;
    std::vector<legacy::testing::SingleTableLogbookRow> rows;
    for (long id = 1; id <= kPatients; ++id) {
        patients.push_back({id, "Patient " + std::to_string(id), 50, 70, 100, {}});
        for (int row = 0; row < kRows; ++row) rows.push_back({id, "2025-05-05", row, 100, std::nullopt, std::nullopt, 0});
    }
    legacy::testing::WriteSingleTableLayout(folder, patients, rows);
}

void WriteSplit(const std::string& folder) {
    using legacy::testing::SplitRow;
    std::vector<SplitRow> patients, rows, targets, details;
    for (int id = 1; id <= kPatients; ++id) {
        const std::string key = std::to_string(id);
        patients.push_back({key, "PID" + key, "Last" + key, "First", "", "19800101"});
        targets.push_back({key, "50", "70", "100"});
        details.push_back({key, "1"});
        for (int row = 0; row < kRows; ++row) {
            char time[8];
            std::snprintf(time, sizeof time, "08%02d00", row);
            rows.push_back({key, "20250505", std::string(time), "100", {}, {}, {}, "00000"});
        }
    }
    legacy::testing::WriteSplitLayout(folder, patients, rows, targets, details);
}

class CommittingWriterTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(CommittingWriterTest, EveryFileHoldsOneVersionOfTheFolder) {
    const LayoutCase& c = GetParam();
    beacon::testing::TempDir dir;
    const std::string input = dir.File("in"), output = dir.File("out");
    std::filesystem::create_directories(output);
    c.write(input);

    // Version v sets every high target to v, then every reading to v: at
    // any moment the folder's targets equal its readings or lie one above.
    std::atomic<bool> stop{false};
    std::atomic<int> commits{0};
    std::string failure;
    std::thread writer([&] {
        std::unique_ptr<LegacyDatabase> db;
        if (LegacyDatabase::Open(input, db) != platform::legacydb::kOk) {
            failure = "cannot open the folder";
            return;
        }
        for (std::int64_t v = 101; !stop; ++v) {
            const platform::legacydb::FieldValue target =
                c.asText ? platform::legacydb::FieldValue{std::to_string(v)} : platform::legacydb::FieldValue{static_cast<double>(v)};
            const platform::legacydb::FieldValue reading =
                c.asText ? platform::legacydb::FieldValue{std::to_string(v)} : platform::legacydb::FieldValue{v};
            if (db->Execute(c.setTarget, {c.targetTable}, {target}) != platform::legacydb::kOk ||
                db->Execute(c.setReading, {"LOGBOOK"}, {reading}) != platform::legacydb::kOk) {
                failure = db->LastMessage();
                return;
            }
            ++commits;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });

    // Runs go on until the writer committed often enough to have fallen
    // into them (a commit is flushed to the medium and takes its time).
    int mixed = 0, runs = 0;
    for (int run = 0; run < 400 && (run < kRuns || commits < kCommits); ++run, ++runs) {
        SCOPED_TRACE(run);
        std::vector<std::string> shown;
        const std::string file = output + "/" + std::to_string(run);
        std::filesystem::create_directories(file);
        ConversionRun conversion(testing::QuietSinks([&](const std::string& m) { shown.push_back(m); }));
        ASSERT_EQ(conversion.Run(input, file, 12, 0x0409), RunOutcome::Written)
            << (shown.empty() ? "" : shown.front());
        VelKjfFile::KjfFileReader reader;
        reader.Open(conversion.FilePath());
        ASSERT_EQ(reader.PatientCount(), kPatients);
        std::set<float> highs, readings;
        std::size_t entries = 0;
        for (int n = 1; n <= kPatients; ++n) {
            const VelKjfFile::KjfPatient patient = reader.ReadPatient(n);
            highs.insert(patient.patient.data1.m_fHigh);
            for (const auto& entry : *patient.logbook) readings.insert(entry.m_fBG);
            entries += patient.logbook->size();
        }
        EXPECT_EQ(entries, static_cast<std::size_t>(kPatients * kRows));
        const bool one = highs.size() == 1 && readings.size() == 1 &&
                         (*highs.begin() == *readings.begin() || *highs.begin() == *readings.begin() + 1);
        if (!one) ++mixed;
        EXPECT_TRUE(one) << highs.size() << " target versions from " << *highs.begin() << ", " << readings.size()
                         << " reading versions from " << *readings.begin();
    }
    const int committed = commits;
    stop = true;
    writer.join();
    EXPECT_EQ(failure, "");
    EXPECT_EQ(mixed, 0);
    EXPECT_GE(committed, kCommits) << "the writer committed during the " << runs << " runs";
}

INSTANTIATE_TEST_SUITE_P(Layouts, CommittingWriterTest, ::testing::Values(
    LayoutCase{"single_table", WriteSingleTable, "PATIENT", "UPDATE {0} SET HIGH = ?", "UPDATE {0} SET BG = ?", false},
    LayoutCase{"split", WriteSplit, "PAT_CA", "UPDATE {0} SET F3 = ?", "UPDATE {0} SET F3 = ?", true}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace VelKjfConv
