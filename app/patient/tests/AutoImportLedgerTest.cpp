// The record of taken files as the registry keeps it: texts of both forms
// read back, damaged texts (a hostile or cut value) left out one by one and
// kept aside to be told; the texts of bytes with the states of their
// patients; the steps two imports take on one record.
#include "app/patient/AutoImportLedger.h"

#include "platform/registry/RegKey.h"
#include "testing/TempRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kDigest(64, 'a');

struct TextCase {
    const char* name;
    std::string text;
    bool kept;
    std::string path;   // of the entry read
    std::string digest; // of the entry read
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

const TextCase kTexts[] = {
    {"TheOlderForm", "I 10 1.2 3.4 /w/a.kjf", true, "/w/a.kjf", ""},
    {"TheOlderFormOfADamagedFile", "D 10 1.2 3.4 /w/a.kjf", true, "/w/a.kjf", ""},
    {"WithADigest", "i 10 1.2 3.4 " + kDigest + " /w/a b.kjf", true, "/w/a b.kjf", kDigest},
    {"OlderFormWhosePathStartsLikeADigest", "I 10 1.2 3.4 " + kDigest + " x.kjf", true, kDigest + " x.kjf", ""},
    {"ADigestInCapitals", "i 10 1.2 3.4 " + std::string(64, 'A') + " /w/a.kjf", false, "", ""},
    {"ADigestOneShort", "i 10 1.2 3.4 " + std::string(63, 'a') + " /w/a.kjf", false, "", ""},
    {"ADigestWithoutPath", "i 10 1.2 3.4 " + kDigest + " ", false, "", ""},
    {"CutInTheDigest", "d 10 1.2 3.4 abc", false, "", ""},
    {"AnUnknownKind", "x 10 1.2 3.4 /w/a.kjf", false, "", ""},
    {"NanosecondsPastASecond", "i 10 1.2 3.1000000000 " + kDigest + " /w/a.kjf", false, "", ""},
};

class LedgerText : public ::testing::TestWithParam<TextCase> {};

TEST_P(LedgerText, IsReadOrLeftOut)
{
    const TextCase& c = GetParam();
    // Beside a good text, which a bad one never takes with it; a bad one is kept aside.
    std::vector<std::string> unreadable;
    const auto entries = AutoImportLedger::Decode(
        {c.text, "i 1 1.0 1.0 " + kDigest + " /w/good.kjf", "b 1 " + kDigest + " i"}, &unreadable);
    EXPECT_EQ(entries.count("/w/good.kjf"), 1u);
    EXPECT_EQ(unreadable, c.kept ? std::vector<std::string>{} : std::vector<std::string>{c.text});
    ASSERT_EQ(entries.size(), c.kept ? 2u : 1u);
    if (!c.kept) return;
    const auto entry = entries.find(c.path);
    ASSERT_NE(entry, entries.end());
    EXPECT_EQ(entry->second.digest, c.digest);
    // Written again, it reads the same.
    const auto again = AutoImportLedger::Decode(AutoImportLedger::Encode(entries));
    ASSERT_EQ(again.count(c.path), 1u);
    EXPECT_EQ(again.at(c.path).digest, c.digest);
    EXPECT_EQ(again.at(c.path).damaged, entry->second.damaged);
    EXPECT_TRUE(again.at(c.path).file == entry->second.file);
}

INSTANTIATE_TEST_SUITE_P(Texts, LedgerText, ::testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

struct BytesCase {
    const char* name;
    std::string text;
    bool kept;
    bool done;                   // every patient settled
    std::vector<std::string> patients; // as read
};

void PrintTo(const BytesCase& c, std::ostream* os) { *os << c.name; }

const BytesCase kBytes[] = {
    {"TakenWhole", "b 10 " + kDigest + " i", true, true, {}},
    {"Damaged", "b 10 " + kDigest + " d", true, true, {}},
    {"APatientLeftOpen", "b 10 " + kDigest + " t,o,s", true, false, {"t", "o", "s"}},
    {"AFailedPatient", "b 10 " + kDigest + " d,f0123abcd", true, false, {"d", "f0123abcd"}},
    {"APatientBeingTaken", "b 10 " + kDigest + " g,t", true, false, {"g", "t"}},
    {"EveryPatientSettledReadsAsTaken", "b 10 " + kDigest + " t,s,d", true, true, {}},
    {"AFailureOfOtherLength", "b 10 " + kDigest + " f0123", false, false, {}},
    {"AnUnknownState", "b 10 " + kDigest + " t,x", false, false, {}},
    {"AnEmptyState", "b 10 " + kDigest + " t,,o", false, false, {}},
    {"NoStates", "b 10 " + kDigest + " ", false, false, {}},
    {"NoSize", "b " + kDigest + " i", false, false, {}},
};

class BytesText : public ::testing::TestWithParam<BytesCase> {};

TEST_P(BytesText, IsReadOrLeftOut)
{
    const BytesCase& c = GetParam();
    const std::string other(64, 'b');
    std::vector<std::string> unreadable;
    const auto bytes =
        AutoImportLedger::DecodeBytes({c.text, "b 1 " + other + " o", "i 1 1.0 1.0 " + kDigest + " /w/a"}, &unreadable);
    EXPECT_EQ(bytes.count(other), 1u);
    EXPECT_EQ(unreadable, c.kept ? std::vector<std::string>{} : std::vector<std::string>{c.text});
    ASSERT_EQ(bytes.size(), c.kept ? 2u : 1u);
    if (!c.kept) return;
    const AutoImportLedger::Bytes& read = bytes.at(kDigest);
    EXPECT_EQ(read.size, 10u);
    EXPECT_EQ(read.Done(), c.done);
    EXPECT_EQ(read.patients, c.patients);
    const auto again = AutoImportLedger::DecodeBytes(AutoImportLedger::EncodeBytes(bytes));
    ASSERT_EQ(again.count(kDigest), 1u);
    EXPECT_EQ(again.at(kDigest).patients, c.patients);
    EXPECT_EQ(again.at(kDigest).damaged, read.damaged);
}

INSTANTIATE_TEST_SUITE_P(Texts, BytesText, ::testing::ValuesIn(kBytes),
                         [](const auto& info) { return std::string(info.param.name); });

// One step of an import on the first of two patients of a file whose state
// the record holds.
enum class Step { Claim, FailAgain, PassOver, Release, RecordOpen };

struct StepCase {
    const char* name;
    std::string before;
    Step step;
    std::string after;
    bool claimed; // for Claim
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

const StepCase kSteps[] = {
    {"AnOpenPatientIsClaimed", "o", Step::Claim, "g", true},
    {"AFailedPatientIsClaimed", "f0123abcd", Step::Claim, "g", true},
    {"ATakenPatientIsNotClaimedAgain", "t", Step::Claim, "t", false},
    {"APassedOverPatientIsNotClaimed", "s", Step::Claim, "s", false},
    {"ADamagedPatientIsNotClaimed", "d", Step::Claim, "d", false},
    {"APatientBeingTakenIsNotClaimedTwice", "g", Step::Claim, "g", false},
    {"AFailureDoesNotReopenATakenPatient", "t", Step::FailAgain, "t", false},
    {"AFailureDoesNotReopenAPatientBeingTaken", "g", Step::FailAgain, "g", false},
    {"AFailureIsKeptForAnOpenPatient", "o", Step::FailAgain, "f0123abcd", false},
    {"PassingOverSettlesAPatientBeingTaken", "g", Step::PassOver, "s", false},
    {"AClaimIsGivenBack", "g", Step::Release, "o", false},
    {"OnlyAClaimIsGivenBack", "t", Step::Release, "t", false},
    {"ARunThatLeftItOpenKeepsWhatAnotherTook", "t", Step::RecordOpen, "t", false},
    {"ARunThatLeftItOpenKeepsAnotherClaim", "g", Step::RecordOpen, "g", false},
};

class PatientStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(PatientStep, NeverOpensWhatIsSettledOrBeingTaken)
{
    const StepCase& c = GetParam();
    const AutoImportLedger::Seen seen{10, {1, 2}, {3, 4}};
    AutoImportLedger ledger;
    ledger.Record("/w/a.kjf", seen, kDigest, {10, false, {c.before, "o"}});
    bool claimed = false;
    std::string state;
    switch (c.step) {
    case Step::Claim: claimed = ledger.Claim(kDigest, 10, 2, 1, state); break;
    case Step::FailAgain: ledger.SetPatient(kDigest, 1, "f0123abcd"); break;
    case Step::PassOver: ledger.SetPatient(kDigest, 1, "s"); break;
    case Step::Release: ledger.Release(kDigest, 1, "o"); break;
    case Step::RecordOpen: ledger.Record("/w/a.kjf", seen, kDigest, {10, false, {"o", "o"}}); break;
    }
    EXPECT_EQ(claimed, c.claimed);
    if (c.step == Step::Claim) {
        EXPECT_EQ(state, c.after);
    }
    std::string found;
    const AutoImportLedger::Bytes* bytes = ledger.Find(
        "/w/a.kjf", seen, [] { return kDigest; }, found);
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(bytes->patients.size(), 2u);
    EXPECT_EQ(bytes->patients[0], c.after);
}

INSTANTIATE_TEST_SUITE_P(Steps, PatientStep, ::testing::ValuesIn(kSteps),
                         [](const auto& info) { return std::string(info.param.name); });

// Two imports, each with the record as it read it: every step reads the
// record as kept now and keeps what the other wrote; a step waits for the
// other's step to end.
TEST(LedgerSteps, TwoImportsKeepEachOthersEntries)
{
    beacon::testing::TempRegistry registry;
    const AutoImportLedger::Seen a{10, {1, 0}, {1, 0}}, b{20, {2, 0}, {2, 0}};
    const std::string digestB(64, 'b');
    AutoImportLedger first, second;
    long error = 0;
    first.Load(error);
    second.Load(error);
    ASSERT_EQ(second.Update([&](AutoImportLedger& ledger) { ledger.Take("/w/b.kjf", b, false, digestB); }), 0);

    std::atomic<bool> secondRan = false;
    std::thread other;
    ASSERT_EQ(first.Update([&](AutoImportLedger& ledger) {
        ledger.Take("/w/a.kjf", a, false, kDigest);
        other = std::thread([&] {
            second.Update([&](AutoImportLedger& again) {
                secondRan = true;
                again.SetPatient(digestB, 1, "t");
            });
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(secondRan); // the other's step waits for this one
    }),
              0);
    other.join();
    EXPECT_TRUE(secondRan);

    AutoImportLedger kept;
    ASSERT_TRUE(kept.Load(error));
    std::string found;
    EXPECT_NE(kept.Find(
                  "/w/a.kjf", a, [] { return std::string(); }, found),
              nullptr);
    EXPECT_NE(kept.Find(
                  "/w/b.kjf", b, [] { return std::string(); }, found),
              nullptr);
    EXPECT_TRUE(kept.Unreadable().empty());
}

// Texts that cannot be read stay in the record through other steps, until
// the step that told them drops them.
TEST(LedgerSteps, UnreadableTextsStayUntilTold)
{
    beacon::testing::TempRegistry registry;
    platform::registry::RegKey key;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, "Software\\Corvane\\Beacon\\CurrentVersion\\AutoImport"), ERROR_SUCCESS);
    ASSERT_EQ(key.SetMultiString("ImportedFiles", {"q 1 1.0 1.0 " + kDigest + " /w/a.kjf"}), ERROR_SUCCESS);
    ASSERT_EQ(key.Close(), ERROR_SUCCESS);
    AutoImportLedger ledger;
    const AutoImportLedger::Seen b{20, {2, 0}, {2, 0}};
    ASSERT_EQ(ledger.Update([&](AutoImportLedger& l) { l.Take("/w/b.kjf", b, false, std::string(64, 'b')); }), 0);
    long error = 0;
    AutoImportLedger again;
    ASSERT_TRUE(again.Load(error));
    EXPECT_EQ(again.Unreadable().size(), 1u);
    ASSERT_EQ(ledger.Update([](AutoImportLedger& l) { l.DropUnreadable(); }), 0);
    ASSERT_TRUE(again.Load(error));
    EXPECT_TRUE(again.Unreadable().empty());
}

} // namespace
