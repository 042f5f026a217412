// The record of taken files as the registry keeps it: texts of both forms
// read back, damaged texts (a hostile or cut value) left out one by one and
// kept aside to be told; the texts of bytes with the states of their
// patients; the steps two imports take on one record.
#include "app/patient/AutoImportLedger.h"
#include "app/patient/ClaimOwner.h"
#include "FormerLedgerReader.h"

#include "platform/registry/Hive.h"
#include "platform/registry/RegKey.h"
#include "platform/sys/FileLock.h"
#include "testing/PausedProcess.h"
#include "testing/PermissionsBind.h"
#include "testing/ScopedEnv.h"
#include "testing/TempRegistry.h"
#include "testing/FileCallFaults.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <optional>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const std::string kDigest(64, 'a');
const char* const kAutoImportKey = "Software\\Corvane\\Beacon\\CurrentVersion\\AutoImport";

// Sets the older record's values in the hive, as an installation of an
// earlier version left them.
void SetOlderRecord(const std::vector<std::string>& files, const std::vector<std::string>& patients)
{
    platform::registry::RegKey key;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kAutoImportKey), ERROR_SUCCESS);
    ASSERT_EQ(key.SetMultiString(AutoImportLedger::kValueName, files), ERROR_SUCCESS);
    ASSERT_EQ(key.SetMultiString(AutoImportLedger::kPatientsValueName, patients), ERROR_SUCCESS);
    ASSERT_EQ(key.Close(), ERROR_SUCCESS);
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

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
enum class Step { Claim, FailAgain, PassOver, Release, RecordOpen, RecordAClaimLeftAlone };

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
    // Another import saw the mark, left the patient to its owner, and ends
    // after the owner gave it back: the mark is not made again.
    {"ARunThatLeftAClaimAloneDoesNotMakeItAgain", "o", Step::RecordAClaimLeftAlone, "o", false},
    {"ARunThatLeftAClaimAloneKeepsIt", "g0123456789abcdef", Step::RecordAClaimLeftAlone, "g0123456789abcdef", false},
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
    case Step::RecordAClaimLeftAlone:
        ledger.Record("/w/a.kjf", seen, kDigest, {10, false, {"g0123456789abcdef", "o"}});
        break;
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

// A step whose lines would not read back (bytes without their digest, as a
// copy that failed would give) is refused whole: the journal stays as it was.
TEST(LedgerSteps, AStepWithALineThatWouldNotReadBackIsRefused)
{
    beacon::testing::TempRegistry registry;
    AutoImportLedger ledger;
    const AutoImportLedger::Seen a{11776, {1, 0}, {1, 0}};
    ASSERT_EQ(ledger.Update([&](AutoImportLedger& l) { l.Take("/w/a.kjf", a, false, kDigest); }), 0);
    const std::string before = FileText(AutoImportLedger::JournalPath());
    std::string state;
    EXPECT_EQ(ledger.Update([&](AutoImportLedger& l) { l.Claim("", a.size, 1, 1, state, "0123456789abcdef"); }),
              static_cast<long>(ERROR_INVALID_DATA));
    EXPECT_EQ(FileText(AutoImportLedger::JournalPath()), before);
    long error = 0;
    AutoImportLedger again;
    ASSERT_TRUE(again.Load(error));
    EXPECT_TRUE(again.Unreadable().empty());
}

// A claim names a patient's data: in every file holding them, another
// import's claim keeps them; settled data are not claimed; a claim given
// back or settled lets the next one in; a fresh read of the journal knows
// all of it.
struct DataClaimCase {
    const char* name;
    std::function<void(AutoImportLedger&)> before; // by the first owner
    bool claimed;        // the second owner's claim of the same data in other bytes
    const char* state;   // what it is told
};

void PrintTo(const DataClaimCase& c, std::ostream* os) { *os << c.name; }

const std::string kOwnerA = "0123456789abcdef", kOwnerB = "fedcba9876543210", kData(64, 'd');

const DataClaimCase kDataClaims[] = {
    {"ClaimedInAnotherFile", [](AutoImportLedger&) {}, false, "g0123456789abcdef"},
    {"Settled", [](AutoImportLedger& l) { l.SettlePatient(kData, AutoImportLedger::kTaken); }, false, "t"},
    {"GivenBack", [](AutoImportLedger& l) { l.ReleaseData(kData, kOwnerA); }, true, "gfedcba9876543210"},
    {"GivenBackByAnotherOwner", [](AutoImportLedger& l) { l.ReleaseData(kData, kOwnerB); }, false,
     "g0123456789abcdef"},
};

class DataClaim : public ::testing::TestWithParam<DataClaimCase> {};

TEST_P(DataClaim, CoversHerDataInEveryFile)
{
    beacon::testing::TempRegistry registry;
    const std::string digestA(64, 'a'), digestB(64, 'b');
    AutoImportLedger first, second;
    std::string state;
    bool claimed = false;
    ASSERT_EQ(first.Update([&](AutoImportLedger& l) {
        claimed = l.Claim(digestA, 10, 1, 1, state, kOwnerA, kData);
        GetParam().before(l);
    }),
              0);
    ASSERT_TRUE(claimed);
    ASSERT_EQ(second.Update([&](AutoImportLedger& l) { claimed = l.Claim(digestB, 20, 2, 1, state, kOwnerB, kData); }),
              0);
    EXPECT_EQ(claimed, GetParam().claimed);
    EXPECT_EQ(state, GetParam().state);
    long error = 0;
    AutoImportLedger fresh;
    ASSERT_TRUE(fresh.Load(error));
    EXPECT_TRUE(fresh.Unreadable().empty());
    EXPECT_EQ(fresh.DataClaim(kData), GetParam().claimed ? kOwnerB : std::string(GetParam().state).substr(1));
}

INSTANTIATE_TEST_SUITE_P(Cases, DataClaim, ::testing::ValuesIn(kDataClaims),
                         [](const auto& info) { return std::string(info.param.name); });

// A claim says which kind of import made it, as read back from the
// journal (appended to, or written anew), also once her data are settled:
// an import by hand's (ClaimData), or an automatic import's (Claim).
struct ClaimKindCase {
    const char* name;
    std::vector<std::function<void(AutoImportLedger&)>> steps; // each a step of its own
    bool byHand;
};

void PrintTo(const ClaimKindCase& c, std::ostream* os) { *os << c.name; }

void ClaimByHand(AutoImportLedger& l, const std::string& owner)
{
    std::string other;
    l.ClaimData(kData, owner, other);
}

void ClaimAutomatic(AutoImportLedger& l)
{
    std::string state;
    l.Claim(std::string(64, 'e'), 10, 1, 1, state, kOwnerA, kData);
}

const ClaimKindCase kClaimKinds[] = {
    {"ByHand", {[](AutoImportLedger& l) { ClaimByHand(l, kOwnerA); }}, true},
    {"ByHandThenSettled",
     {[](AutoImportLedger& l) { ClaimByHand(l, kOwnerA); },
      [](AutoImportLedger& l) { l.SettlePatient(kData, AutoImportLedger::kTaken); }},
     true},
    {"Automatic", {ClaimAutomatic}, false},
    {"ByHandGivenBack",
     {[](AutoImportLedger& l) { ClaimByHand(l, kOwnerB); }, [](AutoImportLedger& l) { l.ReleaseData(kData, kOwnerB); }},
     false},
    {"AutomaticAfterAClaimByHandGivenBack",
     {[](AutoImportLedger& l) { ClaimByHand(l, kOwnerB); }, [](AutoImportLedger& l) { l.ReleaseData(kData, kOwnerB); },
      ClaimAutomatic},
     false},
};

class ClaimKind : public ::testing::TestWithParam<ClaimKindCase> {};

TEST_P(ClaimKind, ReadsBackAsMade)
{
    beacon::testing::TempRegistry registry;
    AutoImportLedger first;
    ASSERT_EQ(first.Update([](AutoImportLedger& l) { l.Take("/w/b.kjf", {5, {1, 0}, {1, 0}}, false, kDigest); }), 0);
    for (const auto& step : GetParam().steps) ASSERT_EQ(first.Update(step), 0); // appended
    long error = 0;
    AutoImportLedger fresh;
    ASSERT_TRUE(fresh.Load(error));
    EXPECT_TRUE(fresh.Unreadable().empty());
    EXPECT_EQ(fresh.ClaimedByHand(kData), GetParam().byHand);
    // Written anew whole, a live claim keeps its kind.
    ASSERT_EQ(fresh.Save(), 0);
    AutoImportLedger anew;
    ASSERT_TRUE(anew.Load(error));
    EXPECT_TRUE(anew.Unreadable().empty());
    if (!anew.DataClaim(kData).empty()) {
        EXPECT_EQ(anew.ClaimedByHand(kData), GetParam().byHand);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ClaimKind, ::testing::ValuesIn(kClaimKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the record as the version before reads it --------------------------

const std::string kOtherData(64, '9');

// What the version before makes of the journal agrees with what this
// version reads for each of `data`: nothing damaged, the same settles and
// claims, and nothing passed over that is not passed over here.
void ExpectReadAlikeByTheVersionBefore(const AutoImportLedger& ledger, const std::vector<std::string>& data)
{
    FormerLedgerReader former;
    ASSERT_TRUE(former.Read(AutoImportLedger::JournalPath()));
    EXPECT_EQ(former.Damaged(), std::vector<std::string>()) << FileText(AutoImportLedger::JournalPath());
    EXPECT_EQ(former.DifferencesFrom(ledger, data), std::vector<std::string>());
}

// The claims of imports by hand as this version writes them, each step
// appended (or, `anew`, the journal then written anew whole).
struct ByHandRecordCase {
    const char* name;
    std::vector<std::function<void(AutoImportLedger&)>> steps;
    bool anew;
    bool byHand; // what this version reads of kData's claim
};

void PrintTo(const ByHandRecordCase& c, std::ostream* os) { *os << c.name; }

void ClaimBothByHand(AutoImportLedger& l)
{
    std::string other;
    l.ClaimData(kData, kOwnerA, other);
    l.ClaimData(kOtherData, kOwnerA, other);
}

// The settles of a file imported by hand: kData taken, the other given back
// (skipped, cancelled, or its merge failed).
void TakeOneGiveOneBack(AutoImportLedger& l)
{
    l.SettlePatient(kData, AutoImportLedger::kTaken);
    l.ReleaseData(kOtherData, kOwnerA);
}

const ByHandRecordCase kByHandRecords[] = {
    {"Claimed", {ClaimBothByHand}, false, true},
    {"ClaimedWrittenAnew", {ClaimBothByHand}, true, true},
    {"OneTakenOneGivenBack", {ClaimBothByHand, TakeOneGiveOneBack}, false, true},
    {"BothGivenBack",
     {ClaimBothByHand,
      [](AutoImportLedger& l) {
          l.ReleaseData(kData, kOwnerA);
          l.ReleaseData(kOtherData, kOwnerA);
      }},
     false, false},
    {"GivenBackThenPassedOverByAnAutomaticImport",
     {ClaimBothByHand, [](AutoImportLedger& l) { l.ReleaseData(kOtherData, kOwnerA); },
      [](AutoImportLedger& l) { l.SettlePatient(kOtherData, AutoImportLedger::kPassed); }},
     false, true},
    {"GivenBackThenClaimedAutomatically",
     {[](AutoImportLedger& l) { ClaimByHand(l, kOwnerB); }, [](AutoImportLedger& l) { l.ReleaseData(kData, kOwnerB); },
      ClaimAutomatic},
     false, false},
    {"OneAfterAnotherByTwoOwners",
     {[](AutoImportLedger& l) { ClaimByHand(l, kOwnerB); }, [](AutoImportLedger& l) { l.ReleaseData(kData, kOwnerB); },
      [](AutoImportLedger& l) { ClaimByHand(l, kOwnerA); }},
     true, true},
};

class ByHandRecord : public ::testing::TestWithParam<ByHandRecordCase> {};

TEST_P(ByHandRecord, ReadsInTheVersionBeforeAsItReadsHere)
{
    const ByHandRecordCase& c = GetParam();
    beacon::testing::TempRegistry registry;
    AutoImportLedger writer;
    ASSERT_EQ(writer.Update([](AutoImportLedger& l) { l.Take("/w/b.kjf", {5, {1, 0}, {1, 0}}, false, kDigest); }), 0);
    for (const auto& step : c.steps) ASSERT_EQ(writer.Update(step), 0);
    if (c.anew) {
        ASSERT_EQ(writer.Save(), 0);
    }
    AutoImportLedger ledger;
    long error = 0;
    ASSERT_TRUE(ledger.Load(error));
    EXPECT_EQ(ledger.Unreadable(), std::vector<std::string>());
    EXPECT_EQ(ledger.ClaimedByHand(kData), c.byHand);
    ExpectReadAlikeByTheVersionBefore(ledger, {kData, kOtherData});
}

INSTANTIATE_TEST_SUITE_P(Cases, ByHandRecord, ::testing::ValuesIn(kByHandRecords),
                         [](const auto& info) { return std::string(info.param.name); });

// Writes the journal of `texts` under a head naming a generation.
void WriteJournal(const std::vector<std::string>& texts)
{
    std::ofstream out(AutoImportLedger::JournalPath(), std::ios::binary);
    out << AutoImportLedger::kJournalHead << ' ' << std::string(32, '7') << '\n';
    for (const std::string& text : texts) out << text << '\n';
}

const std::string kSettledData(64, '5'), kGivenData(64, '6');
// Ends the digest of a give-back that names an owner as an import by hand.
const char* const kHandTag = "0000000000000000000000000000000068616e64206f776e";

// A record of claims by hand as the version before wrote them ("c", claims
// of no kind), as one version wrote them ("h", which the version before
// takes as damaged), or of both forms with this version's: read here as
// written, with the kind where the record tells it; this version's next step
// appends to a record without "h", and writes one with it anew in the form
// the version before reads.
struct EarlierRecordCase {
    const char* name;
    const char* forms; // of the claims of kData, kSettledData, kGivenData: c, h, or n (the owner named, then c)
};

void PrintTo(const EarlierRecordCase& c, std::ostream* os) { *os << c.name; }

const EarlierRecordCase kEarlierRecords[] = {
    {"OfTheVersionBefore", "ccc"},
    {"WithClaimTextsByHand", "hhh"},
    {"OfBothForms", "nhn"},
    {"OfThisVersionAndTheVersionBefore", "cnc"},
};

class EarlierRecord : public ::testing::TestWithParam<EarlierRecordCase> {};

TEST_P(EarlierRecord, ReadsAsWrittenAndAfterTheNextStepInTheVersionBefore)
{
    const std::string forms = GetParam().forms;
    beacon::testing::TempRegistry registry;
    std::vector<std::string> texts{"i 5 1.0 1.0 " + kDigest + " /w/b.kjf", "b 5 " + kDigest + " i"};
    const auto claim = [&](char form, const std::string& owner, const std::string& data) {
        if (form == 'n') texts.push_back("c - " + owner + kHandTag);
        texts.push_back(std::string(1, form == 'h' ? 'h' : 'c') + ' ' + owner + ' ' + data);
    };
    claim(forms[0], kOwnerA, kData);
    claim(forms[1], kOwnerB, kSettledData);
    texts.push_back("p t " + kSettledData);
    claim(forms[2], kOwnerB, kGivenData);
    texts.push_back("c - " + kGivenData);
    WriteJournal(texts);
    const std::string before = FileText(AutoImportLedger::JournalPath());
    const bool aHand = forms[0] != 'c', settledByHand = forms[1] != 'c';
    AutoImportLedger ledger;
    long error = 0;
    ASSERT_TRUE(ledger.Load(error));
    EXPECT_EQ(ledger.Unreadable(), std::vector<std::string>());
    EXPECT_EQ(ledger.DataClaim(kData), kOwnerA);
    EXPECT_EQ(ledger.ClaimedByHand(kData), aHand);
    EXPECT_EQ(ledger.FindPatient(kSettledData), AutoImportLedger::kTaken);
    EXPECT_EQ(ledger.ClaimedByHand(kSettledData), settledByHand);
    EXPECT_EQ(ledger.DataClaim(kGivenData), "");
    EXPECT_FALSE(ledger.ClaimedByHand(kGivenData));
    ASSERT_EQ(ledger.Update([](AutoImportLedger& l) {
        std::string other;
        EXPECT_TRUE(l.ClaimData(kOtherData, kOwnerB, other));
    }),
              0);
    const std::string after = FileText(AutoImportLedger::JournalPath());
    EXPECT_EQ(after.rfind(before, 0) == 0, forms.find('h') == std::string::npos) << after;
    EXPECT_EQ(after.find("\nh "), std::string::npos) << after;
    AutoImportLedger again;
    ASSERT_TRUE(again.Load(error));
    EXPECT_EQ(again.Unreadable(), std::vector<std::string>());
    EXPECT_EQ(again.DataClaim(kData), kOwnerA);
    EXPECT_EQ(again.ClaimedByHand(kData), aHand);
    EXPECT_TRUE(again.ClaimedByHand(kOtherData));
    ExpectReadAlikeByTheVersionBefore(again, {kData, kSettledData, kGivenData, kOtherData});
}

INSTANTIATE_TEST_SUITE_P(Cases, EarlierRecord, ::testing::ValuesIn(kEarlierRecords),
                         [](const auto& info) { return std::string(info.param.name); });

// This version's record, then written by the version before: appended to
// with a claim of its own, or written anew whole (which keeps the claims
// and settles it knows, and drops what names owners by hand). Read here
// again, nothing is damaged or lost; only which claims were by hand may
// be forgotten.
struct EditedByTheVersionBeforeCase {
    const char* name;
    bool anew;
};

void PrintTo(const EditedByTheVersionBeforeCase& c, std::ostream* os) { *os << c.name; }

class EditedByTheVersionBefore : public ::testing::TestWithParam<EditedByTheVersionBeforeCase> {};

TEST_P(EditedByTheVersionBefore, ReadsHereWithEveryClaimAndSettle)
{
    beacon::testing::TempRegistry registry;
    AutoImportLedger writer;
    ASSERT_EQ(writer.Update([](AutoImportLedger& l) { l.Take("/w/b.kjf", {5, {1, 0}, {1, 0}}, false, kDigest); }), 0);
    ASSERT_EQ(writer.Update(ClaimBothByHand), 0);
    ASSERT_EQ(writer.Update(TakeOneGiveOneBack), 0);
    ASSERT_EQ(writer.Update([](AutoImportLedger& l) {
        std::string other;
        l.ClaimData(kOtherData, kOwnerB, other);
    }),
              0);
    FormerLedgerReader former;
    ASSERT_TRUE(former.Read(AutoImportLedger::JournalPath()));
    ASSERT_EQ(former.Damaged(), std::vector<std::string>());
    if (GetParam().anew) {
        // As that version writes its record whole: paths and bytes, settles, live claims.
        std::vector<std::string> texts;
        std::istringstream lines(FileText(AutoImportLedger::JournalPath()));
        std::string line;
        std::getline(lines, line); // the head
        while (std::getline(lines, line))
            if (line[0] == 'i' || line[0] == 'b') texts.push_back(line);
        for (const auto& [data, state] : former.Patients()) texts.push_back(std::string("p ") + state + ' ' + data);
        for (const auto& [data, owner] : former.Claims()) texts.push_back("c " + owner + ' ' + data);
        texts.push_back("c " + kOwnerA + ' ' + kGivenData);
        WriteJournal(texts);
    } else {
        std::ofstream(AutoImportLedger::JournalPath(), std::ios::binary | std::ios::app)
            << "c " << kOwnerA << ' ' << kGivenData << '\n';
    }
    AutoImportLedger ledger;
    long error = 0;
    ASSERT_TRUE(ledger.Load(error));
    EXPECT_EQ(ledger.Unreadable(), std::vector<std::string>());
    EXPECT_EQ(ledger.FindPatient(kData), AutoImportLedger::kTaken);
    EXPECT_EQ(ledger.DataClaim(kOtherData), kOwnerB);
    EXPECT_EQ(ledger.ClaimedByHand(kOtherData), !GetParam().anew);
    EXPECT_EQ(ledger.DataClaim(kGivenData), kOwnerA);
    ExpectReadAlikeByTheVersionBefore(ledger, {kData, kOtherData, kGivenData});
}

INSTANTIATE_TEST_SUITE_P(Cases, EditedByTheVersionBefore,
                         ::testing::Values(EditedByTheVersionBeforeCase{"Appended", false},
                                           EditedByTheVersionBeforeCase{"WrittenAnew", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the notes' version the data taken were checked against --------------

const std::string kVersion = "0123456789abcdef0123456789abcdef", kLaterVersion(32, 'e');

// What happens to the record after its data taken were checked against the
// notes at kVersion: each step appended, or (`anew`) the journal then
// written anew whole; `checked` is what the record holds after.
struct NotesCheckedCase {
    const char* name;
    std::vector<std::function<void(AutoImportLedger&)>> after;
    bool anew;
    std::string checked;
};

void PrintTo(const NotesCheckedCase& c, std::ostream* os) { *os << c.name; }

void TakeData(AutoImportLedger& l) { l.SettlePatient(kOtherData, AutoImportLedger::kTaken); }
void PassData(AutoImportLedger& l) { l.SettlePatient(kOtherData, AutoImportLedger::kPassed); }
void TakeDataAgain(AutoImportLedger& l) { l.SettlePatient(kData, AutoImportLedger::kTaken); }
void CheckLater(AutoImportLedger& l) { l.SetNotesChecked(kLaterVersion); }
void CheckUpperCase(AutoImportLedger& l) { l.SetNotesChecked("0123456789ABCDEF0123456789ABCDEF"); }

const NotesCheckedCase kNotesChecked[] = {
    {"Alone", {}, false, kVersion},
    {"AloneWrittenAnew", {}, true, kVersion},
    // Data taken after the check make it unknown, however the journal is written.
    {"DataTakenAfter", {TakeData}, false, ""},
    {"DataTakenAfterWrittenAnew", {TakeData}, true, ""},
    // Data passed over, or taken before, change nothing the check covers.
    {"DataPassedOverAfter", {PassData}, false, kVersion},
    {"DataTakenBeforeSettledAgain", {TakeDataAgain}, false, kVersion},
    {"CheckedAgainAfterDataTaken", {TakeData, CheckLater}, false, kLaterVersion},
    {"CheckedAgainAfterDataTakenWrittenAnew", {TakeData, CheckLater}, true, kLaterVersion},
    {"AVersionOfAnotherFormIsNotRecorded", {TakeData, CheckUpperCase}, false, ""},
};

class NotesChecked : public ::testing::TestWithParam<NotesCheckedCase> {};

// The version is read back as written, by another reader too, while no
// data are taken after it; the version before reads the record whole, with
// the same settles and claims.
TEST_P(NotesChecked, HoldsUntilDataAreTakenAfterIt)
{
    const NotesCheckedCase& c = GetParam();
    beacon::testing::TempRegistry registry;
    AutoImportLedger writer;
    ASSERT_EQ(writer.Update(TakeDataAgain), 0);
    ASSERT_EQ(writer.Update([](AutoImportLedger& l) { l.SetNotesChecked(kVersion); }), 0);
    AutoImportLedger other;
    long error = 0;
    ASSERT_TRUE(other.Load(error));
    EXPECT_EQ(other.NotesChecked(), kVersion);
    // Each later step by another import, which this writer reads as appended.
    for (const auto& step : c.after) ASSERT_EQ(other.Update(step), 0);
    if (c.anew) {
        ASSERT_EQ(other.Save(), 0);
    }
    ASSERT_EQ(writer.Update([](AutoImportLedger&) {}), 0);
    EXPECT_EQ(writer.NotesChecked(), c.checked);
    AutoImportLedger fresh;
    ASSERT_TRUE(fresh.Load(error));
    EXPECT_EQ(fresh.NotesChecked(), c.checked);
    EXPECT_TRUE(fresh.Unreadable().empty());
    ExpectReadAlikeByTheVersionBefore(fresh, {kData, kOtherData});
}

INSTANTIATE_TEST_SUITE_P(Cases, NotesChecked, ::testing::ValuesIn(kNotesChecked),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- bytes looked at again after data were forgotten ---------------------

// A file of two patients (kData, kOtherData), taken whole, was away when a
// start forgot kData (the database no longer notes it). What comes of the
// file when it turns up, after the steps of the case, each by another
// import and read back by a fresh reader: `opened` whether its first
// patient is offered again, `lookAgain` whether it is still to be looked at.
struct LookAgainCase {
    const char* name;
    std::vector<std::function<void(AutoImportLedger&)>> after;
    bool anew;                     // the journal then written anew whole
    std::vector<std::string> data; // the file's patients as read when it turns up
    bool opened;
    bool lookAgain;
};

void PrintTo(const LookAgainCase& c, std::ostream* os) { *os << c.name; }

void TurnsUp(AutoImportLedger& l) { l.Reopen(kDigest, {kData, kOtherData}); }
void PassForgotten(AutoImportLedger& l) { l.SettlePatient(kData, AutoImportLedger::kPassed); }
void TakeAnother(AutoImportLedger& l) { l.Take("/w/b.kjf", {7, {1, 0}, {1, 0}}, false, std::string(64, 'b')); }

const LookAgainCase kLookAgain[] = {
    {"Back", {}, false, {kData, kOtherData}, true, false},
    {"BackAfterOtherFilesWereTaken", {TakeAnother}, false, {kData, kOtherData}, true, false},
    {"BackAfterTheJournalWasWrittenAnew", {TakeAnother}, true, {kData, kOtherData}, true, false},
    // Once looked at, not again.
    {"BackTwice", {TurnsUp}, false, {kData, kOtherData}, true, false},
    {"BackTwiceWrittenAnew", {TurnsUp}, true, {kData, kOtherData}, true, false},
    // Settled since (in another file): not offered again.
    {"ItsDataPassedOverSince", {PassForgotten}, false, {kData, kOtherData}, false, false},
    // Its patients cannot be read now: looked at when they can be.
    {"UnreadableWhenBack", {}, false, {}, false, true},
    {"UnreadableWhenBackWrittenAnew", {}, true, {}, false, true},
};

class LookedAtAgain : public ::testing::TestWithParam<LookAgainCase> {};

TEST_P(LookedAtAgain, WhenTheFileAwayAtTheForgettingStartTurnsUp)
{
    const LookAgainCase& c = GetParam();
    beacon::testing::TempRegistry registry;
    AutoImportLedger writer;
    ASSERT_EQ(writer.Update([](AutoImportLedger& l) {
        l.Take("/w/a.kjf", {5, {1, 0}, {1, 0}}, false, kDigest);
        l.SettlePatient(kData, AutoImportLedger::kTaken);
        l.SettlePatient(kOtherData, AutoImportLedger::kTaken);
    }),
              0);
    ASSERT_EQ(writer.Update([](AutoImportLedger& l) {
        EXPECT_EQ(l.Forget({kData}), std::set<std::string>{kData});
        l.LookAgainAtAllBut({});
    }),
              0);
    {
        // The version before reads the record whole, with the same settles.
        AutoImportLedger read;
        long error = 0;
        ASSERT_TRUE(read.Load(error));
        EXPECT_TRUE(read.LookAgain(kDigest));
        EXPECT_TRUE(read.Unreadable().empty());
        ExpectReadAlikeByTheVersionBefore(read, {kData, kOtherData});
    }
    AutoImportLedger other;
    long loaded = 0;
    ASSERT_TRUE(other.Load(loaded));
    for (const auto& step : c.after) ASSERT_EQ(other.Update(step), 0);
    if (c.anew) {
        ASSERT_EQ(other.Save(), 0);
    }
    ASSERT_EQ(other.Update([&c](AutoImportLedger& l) { l.Reopen(kDigest, c.data); }), 0);
    AutoImportLedger fresh;
    long error = 0;
    ASSERT_TRUE(fresh.Load(error));
    std::string found;
    const AutoImportLedger::Bytes* bytes = fresh.Find("/w/a.kjf", {5, {1, 0}, {1, 0}}, [] { return kDigest; }, found);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(!bytes->Done() && bytes->patients.at(0) == "o", c.opened);
    EXPECT_EQ(fresh.LookAgain(kDigest), c.lookAgain);
    EXPECT_EQ(fresh.FindPatient(kOtherData), AutoImportLedger::kTaken);
    EXPECT_TRUE(fresh.Unreadable().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, LookedAtAgain, ::testing::ValuesIn(kLookAgain),
                         [](const auto& info) { return std::string(info.param.name); });

// Claim texts that are damaged stay damaged: kept aside and told.

const std::string kDamagedClaims[] = {
    "h - " + kData,
    "h " + kOwnerA + ' ' + std::string(64, 'D'),
    "c - " + kOwnerA + std::string(kHandTag).substr(1),
    "c - " + std::string("0123456789ABCDEF") + kHandTag,
    "c - " + kOwnerA + kHandTag + " x",
    "c " + kOwnerA + ' ' + kOwnerA + kHandTag + "0",
};

class DamagedClaimText : public ::testing::TestWithParam<std::string> {};

TEST_P(DamagedClaimText, IsKeptAsideAndTold)
{
    beacon::testing::TempRegistry registry;
    WriteJournal({"c " + kOwnerA + ' ' + kData, GetParam()});
    AutoImportLedger ledger;
    long error = 0;
    ASSERT_TRUE(ledger.Load(error));
    EXPECT_EQ(ledger.Unreadable(), std::vector<std::string>{GetParam()});
    EXPECT_EQ(ledger.DataClaim(kData), kOwnerA);
}

INSTANTIATE_TEST_SUITE_P(Texts, DamagedClaimText, ::testing::ValuesIn(kDamagedClaims));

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

// Texts of the older record of settled patients changed by hand: each is
// kept aside to be told, written back with the record until it is, and the
// digest it still holds, read up to case and blanks, is named.
struct PatientTextCase {
    const char* name;
    std::string text;
    char state;          // read as a patient's state; 0: not read
    std::string named;   // the digest the unreadable text names, "" none
};

void PrintTo(const PatientTextCase& c, std::ostream* os) { *os << c.name; }

const std::string kPatient(64, 'c');
const std::string kUpperPatient(64, 'C');

const PatientTextCase kPatientTexts[] = {
    {"AsWritten", "t " + kPatient, 't', ""},
    {"PassedOver", "s " + kPatient, 's', ""},
    {"TheStateLetterChanged", "x " + kPatient, 0, kPatient},
    {"TheDigestInCapitals", "t " + kUpperPatient, 0, kPatient},
    {"ATrailingBlank", "t " + kPatient + " ", 0, kPatient},
    {"TheStateGone", kPatient, 0, kPatient},
    {"TheDigestCutShort", "t " + kPatient.substr(1), 0, ""},
};

class OlderPatientText : public ::testing::TestWithParam<PatientTextCase> {};

TEST_P(OlderPatientText, IsReadOrKeptAsideAndNamed)
{
    const PatientTextCase& c = GetParam();
    beacon::testing::TempRegistry registry;
    SetOlderRecord({}, {c.text});
    AutoImportLedger ledger;
    // A step of another kind takes the older record up into the journal.
    ASSERT_EQ(ledger.Update([](AutoImportLedger& l) { l.SettlePatient(std::string(64, 'e'), 't'); }), 0);
    AutoImportLedger again;
    long error = 0;
    ASSERT_TRUE(again.Load(error));
    EXPECT_EQ(again.FindPatient(kPatient), c.state);
    EXPECT_EQ(again.FindPatient(std::string(64, 'e')), 't');
    if (c.state) {
        EXPECT_TRUE(again.Unreadable().empty());
        return;
    }
    ASSERT_EQ(again.Unreadable().size(), 1u);
    EXPECT_NE(again.Unreadable()[0].find(c.text), std::string::npos) << again.Unreadable()[0];
    EXPECT_EQ(again.NamedDigests(), c.named.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.named});
}

INSTANTIATE_TEST_SUITE_P(Texts, OlderPatientText, ::testing::ValuesIn(kPatientTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// A step reads what other steps appended since and writes what it changed,
// beside the hive: the hive file is not written again.
TEST(LedgerJournal, AStepLeavesTheHiveAloneAndReadsWhatOthersAppended)
{
    beacon::testing::TempRegistry registry;
    SetOlderRecord({"i 10 1.0 1.0 " + kDigest + " /w/a.kjf"}, {"t " + kPatient});
    AutoImportLedger first, second;
    ASSERT_EQ(first.Update([](AutoImportLedger& l) { l.Touch(); }), 0);
    const std::string hive = platform::registry::HiveFilePath(platform::registry::Hive::Machine);
    struct stat before {};
    ASSERT_EQ(::stat(hive.c_str(), &before), 0);
    const AutoImportLedger::Seen b{20, {2, 0}, {2, 0}};
    const std::string digestB(64, 'b');
    ASSERT_EQ(second.Update([&](AutoImportLedger& l) { l.Take("/w/b.kjf", b, false, digestB); }), 0);
    bool known = false;
    ASSERT_EQ(first.Update([&](AutoImportLedger& l) {
        std::string found;
        known = l.Find("/w/b.kjf", b, [] { return std::string(); }, found) != nullptr;
        l.SettlePatient(std::string(64, 'd'), 's');
    }),
              0);
    EXPECT_TRUE(known);
    struct stat after {};
    ASSERT_EQ(::stat(hive.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_TRUE(AutoImportLedger::Seen::Same(after.st_mtim, before.st_mtim));
    ASSERT_EQ(second.Update([](AutoImportLedger&) {}), 0);
    EXPECT_EQ(second.FindPatient(std::string(64, 'd')), 's');
    EXPECT_EQ(second.FindPatient(kPatient), 't');
}

// The journal is outside input: whatever is done to it, a read says what it
// found, a step writes nothing it could not read unless told to make the
// record anew, and nothing it held is read as something else.
enum class Meddle { Link, Folder, Emptied, CutMidLine, EditedLine, Lost, ReadOnly, LockALink, LockAFolder };

struct MeddleCase {
    const char* name;
    Meddle meddle;
    bool kept;               // Load reads a record
    long loadError;          // LoadError() of the read
    bool stepWrites;         // a step (not remaking) is kept
    std::size_t unreadable;  // texts kept aside
};

void PrintTo(const MeddleCase& c, std::ostream* os) { *os << c.name; }

const MeddleCase kMeddles[] = {
    {"MadeALink", Meddle::Link, false, ERROR_ACCESS_DENIED, false, 0},
    {"MadeAFolder", Meddle::Folder, false, ERROR_ACCESS_DENIED, false, 0},
    {"Emptied", Meddle::Emptied, false, ERROR_INVALID_DATA, false, 0},
    // A last line without end is an append that did not end: not read.
    {"CutMidLine", Meddle::CutMidLine, true, ERROR_SUCCESS, true, 0},
    {"ALineEdited", Meddle::EditedLine, true, ERROR_SUCCESS, true, 1},
    {"LostAfterTheTakeUp", Meddle::Lost, false, ERROR_FILE_NOT_FOUND, false, 0},
    {"MadeReadOnly", Meddle::ReadOnly, true, ERROR_SUCCESS, false, 0},
    {"ItsLockMadeALink", Meddle::LockALink, true, ERROR_SUCCESS, false, 0},
    {"ItsLockMadeAFolder", Meddle::LockAFolder, true, ERROR_SUCCESS, false, 0},
};

class MeddledJournal : public ::testing::TestWithParam<MeddleCase> {};

TEST_P(MeddledJournal, IsToldAndNothingIsReadAsSomethingElse)
{
    const MeddleCase& c = GetParam();
    beacon::testing::TempRegistry registry;
    const AutoImportLedger::Seen a{10, {1, 0}, {1, 0}}, b{20, {2, 0}, {2, 0}};
    const std::string digestB(64, 'b');
    AutoImportLedger made;
    ASSERT_EQ(made.Update([&](AutoImportLedger& l) {
        l.Take("/w/a.kjf", a, false, kDigest);
        l.SettlePatient(kPatient, 't');
    }),
              0);
    const std::string journal = AutoImportLedger::JournalPath();
    const std::string held = FileText(journal);
    std::optional<beacon::testing::PermissionsBindThisThread> bound;
    switch (c.meddle) {
    case Meddle::Link:
        std::filesystem::rename(journal, journal + ".elsewhere");
        std::filesystem::create_symlink(journal + ".elsewhere", journal);
        break;
    case Meddle::Folder:
        std::filesystem::remove(journal);
        std::filesystem::create_directory(journal);
        break;
    case Meddle::Emptied: std::ofstream(journal, std::ios::trunc).close(); break;
    case Meddle::CutMidLine: std::filesystem::resize_file(journal, held.size() - 10); break;
    case Meddle::EditedLine: {
        std::string edited = held;
        edited[edited.find("\np ") + 1] = 'q';
        std::ofstream(journal, std::ios::trunc | std::ios::binary) << edited;
        break;
    }
    case Meddle::Lost: std::filesystem::remove(journal); break;
    case Meddle::LockALink:
        std::filesystem::remove(AutoImportLedger::LockPath());
        std::filesystem::create_symlink(journal, AutoImportLedger::LockPath());
        break;
    case Meddle::LockAFolder:
        std::filesystem::remove(AutoImportLedger::LockPath());
        std::filesystem::create_directory(AutoImportLedger::LockPath());
        break;
    case Meddle::ReadOnly:
        ASSERT_EQ(::chmod(journal.c_str(), 0444), 0);
        bound.emplace();
        if (!bound->Ok()) GTEST_SKIP() << "permissions cannot bind this thread";
        break;
    }
    AutoImportLedger ledger;
    long error = 0;
    EXPECT_EQ(ledger.Load(error), c.kept);
    EXPECT_EQ(error, c.loadError);
    EXPECT_EQ(ledger.Unreadable().size(), c.unreadable);
    std::string found;
    if (c.kept) {
        EXPECT_NE(ledger.Find("/w/a.kjf", a, [] { return std::string(); }, found), nullptr);
    }
    const long step = ledger.Update([&](AutoImportLedger& l) { l.Take("/w/b.kjf", b, false, digestB); });
    EXPECT_EQ(step == ERROR_SUCCESS, c.stepWrites) << step;
    bound.reset();
    // What a link led to is never written through it.
    if (c.meddle == Meddle::Link) {
        EXPECT_EQ(FileText(journal + ".elsewhere"), held);
    }
    if (c.meddle == Meddle::LockALink) {
        EXPECT_EQ(FileText(journal), held);
    }
    AutoImportLedger after;
    const bool kept = after.Load(error);
    EXPECT_EQ(after.Find("/w/b.kjf", b, [] { return std::string(); }, found) != nullptr, c.stepWrites);
    if (!c.stepWrites) return;
    ASSERT_TRUE(kept);
    // Every whole line written before is read as it was, the edited one kept aside.
    EXPECT_NE(after.Find("/w/a.kjf", a, [] { return std::string(); }, found), nullptr);
    EXPECT_EQ(after.Unreadable().size(), c.unreadable);
    if (c.meddle == Meddle::CutMidLine) {
        EXPECT_EQ(after.FindPatient(kPatient), 0);
    }
    if (c.meddle == Meddle::EditedLine) {
        EXPECT_EQ(after.NamedDigests(), std::vector<std::string>{kPatient});
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MeddledJournal, ::testing::ValuesIn(kMeddles),
                         [](const auto& info) { return std::string(info.param.name); });

// A record made anew after it could not be read replaces a link or a cut
// journal by a file of its own.
TEST(LedgerJournal, IsMadeAnewInPlaceOfALink)
{
    beacon::testing::TempRegistry registry;
    const std::string journal = AutoImportLedger::JournalPath();
    std::ofstream(journal + ".elsewhere") << "not a record\n";
    std::filesystem::create_symlink(journal + ".elsewhere", journal);
    AutoImportLedger ledger;
    ASSERT_EQ(ledger.Update(
                  [](AutoImportLedger& l) {
                      EXPECT_EQ(l.LoadError(), static_cast<long>(ERROR_ACCESS_DENIED));
                      l.DropUnreadable();
                      l.SettlePatient(kPatient, 't');
                  },
                  true),
              0);
    EXPECT_FALSE(std::filesystem::is_symlink(journal));
    EXPECT_EQ(FileText(journal + ".elsewhere"), "not a record\n");
    AutoImportLedger again;
    long error = 0;
    ASSERT_TRUE(again.Load(error));
    EXPECT_EQ(again.FindPatient(kPatient), 't');
}

// A file's name may hold anything but a zero byte: line ends and
// backslashes in a path are read back as they were, beside the entries
// around them.
TEST(LedgerJournal, APathWithLineEndsReadsBackAsItWas)
{
    beacon::testing::TempRegistry registry;
    const AutoImportLedger::Seen a{10, {1, 0}, {1, 0}}, b{20, {2, 0}, {2, 0}};
    const std::string odd = "/w/i 1 2.3 4.5 " + kDigest + " x\nb 1 " + kDigest + " i\\n\\\n.kjf";
    AutoImportLedger ledger;
    ASSERT_EQ(ledger.Update([&](AutoImportLedger& l) { l.Take(odd, a, false, std::string(64, 'b')); }), 0);
    ASSERT_EQ(ledger.Update([&](AutoImportLedger& l) { l.Take("/w/b.kjf", b, true, std::string(64, 'd')); }), 0);
    AutoImportLedger again;
    long error = 0;
    ASSERT_TRUE(again.Load(error));
    EXPECT_TRUE(again.Unreadable().empty());
    std::string found;
    const AutoImportLedger::Bytes* bytes = again.Find(odd, a, [] { return std::string(); }, found);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(found, std::string(64, 'b'));
    EXPECT_FALSE(bytes->damaged);
    // The line end in the name made no entry of its own.
    EXPECT_EQ(again.Find("/w/i 1 2.3 4.5 " + kDigest + " x", a, [] { return std::string(); }, found), nullptr);
    bytes = again.Find("/w/b.kjf", b, [] { return std::string(); }, found);
    ASSERT_NE(bytes, nullptr);
    EXPECT_TRUE(bytes->damaged);
}

// A journal grown well past what it records is written anew, with the same record.
TEST(LedgerJournal, GrownPastItsRecordIsWrittenAnewWhole)
{
    beacon::testing::TempRegistry registry;
    AutoImportLedger ledger;
    const AutoImportLedger::Seen a{10, {1, 0}, {1, 0}};
    ASSERT_EQ(ledger.Update([&](AutoImportLedger& l) { l.Record("/w/a.kjf", a, kDigest, {10, false, {"o", "o"}}); }), 0);
    for (int step = 0; step < 1500; ++step) {
        std::string state;
        ASSERT_EQ(ledger.Update([&](AutoImportLedger& l) { l.Claim(kDigest, 10, 2, 1, state); }), 0);
        ASSERT_EQ(ledger.Update([&](AutoImportLedger& l) { l.Release(kDigest, 1, "o"); }), 0);
    }
    // Without being written anew it would hold some 3,000 lines of some 80 bytes.
    EXPECT_LT(std::filesystem::file_size(AutoImportLedger::JournalPath()), 1024u * 120u);
    AutoImportLedger again;
    long error = 0;
    ASSERT_TRUE(again.Load(error));
    std::string found;
    const AutoImportLedger::Bytes* bytes = again.Find("/w/a.kjf", a, [] { return kDigest; }, found);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes->patients, (std::vector<std::string>{"o", "o"}));
    EXPECT_TRUE(again.Unreadable().empty());
}

// Another process that does `work`, says what it returns, and then stops
// (SIGSTOP) or ends at once; it holds what `work` left held until it ends.
// Its id; what it says is read from `said` (SaidBy).
pid_t StartOther(const std::function<std::string()>& work, bool stop, int& said)
{
    int ends[2];
    if (::pipe(ends) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        const std::string text = work() + "\n";
        if (::write(ends[1], text.data(), text.size()) < 0) ::_exit(1);
        if (stop) ::raise(SIGSTOP);
        ::_exit(0);
    }
    ::close(ends[1]);
    said = ends[0];
    return child;
}

// What the other process said, once it said it and stopped or ended.
std::string SaidBy(pid_t child, int said)
{
    std::string text;
    char c = 0;
    while (child > 0 && ::read(said, &c, 1) == 1 && c != '\n') text += c;
    ::close(said);
    if (child > 0) ::waitpid(child, nullptr, WUNTRACED);
    return text;
}

pid_t OtherProcess(const std::function<std::string()>& work, bool stop, std::string& said)
{
    int from = -1;
    const pid_t child = StartOther(work, stop, from);
    said = SaidBy(child, from);
    return child;
}

// A digest of 64 hex digits for patient `number`.
std::string DigestOf(std::size_t number)
{
    const std::string digits = std::to_string(number);
    return std::string(64 - digits.size(), 'e') + digits;
}

// An import in another process marks the first patient of a file as being
// taken and is then stopped, or killed: a stopped one still runs, and its
// mark stays for every other import; a killed one's mark belongs to none,
// and is settled by the import that proved it.
enum class Other { Stopped, Killed };

struct OwnerCase {
    const char* name;
    Other other;
    bool running;
};

void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }

const OwnerCase kOwners[] = {{"Stopped", Other::Stopped, true}, {"Killed", Other::Killed, false}};

class ClaimOfAnotherProcess : public ::testing::TestWithParam<OwnerCase> {};

TEST_P(ClaimOfAnotherProcess, StaysWhileItsImportRuns)
{
    beacon::testing::TempRegistry registry;
    const AutoImportLedger::Seen a{10, {1, 0}, {1, 0}};
    AutoImportLedger ledger;
    ASSERT_EQ(ledger.Update([&](AutoImportLedger& l) { l.Record("/w/a.kjf", a, kDigest, {10, false, {"o", "o"}}); }), 0);
    static ClaimOwner* theirOwner = nullptr; // lives in the other process until it ends
    std::string token;
    const pid_t child = OtherProcess(
        [] {
            theirOwner = new ClaimOwner;
            DWORD error = 0;
            const std::string mark = theirOwner->Token(error);
            AutoImportLedger theirs;
            std::string state;
            const long step = theirs.Update([&](AutoImportLedger& l) { l.Claim(kDigest, 10, 2, 1, state, mark); });
            return step == 0 && error == 0 ? mark : std::string("failed");
        },
        GetParam().other == Other::Stopped, token);
    ASSERT_GT(child, 0);
    ASSERT_NE(token, "failed");
    EXPECT_EQ(ClaimOwner::Running(token), GetParam().running);

    // Another import settles the mark only for an owner it proved ended.
    ClaimOwner mine;
    DWORD error = 0;
    const std::string owner = GetParam().running ? mine.Token(error) : token;
    std::string state;
    ASSERT_EQ(ledger.Update([&](AutoImportLedger& l) {
        EXPECT_FALSE(l.Claim(kDigest, 10, 2, 1, state, mine.Token(error)));
        l.SetPatient(kDigest, 1, "s", owner);
    }),
              0);
    std::string found;
    const AutoImportLedger::Bytes* bytes = ledger.Find("/w/a.kjf", a, [] { return kDigest; }, found);
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(bytes->patients.size(), 2u);
    EXPECT_EQ(bytes->patients[0], GetParam().running ? "g" + token : "s");
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_FALSE(ClaimOwner::Running(token));
}

INSTANTIATE_TEST_SUITE_P(Cases, ClaimOfAnotherProcess, ::testing::ValuesIn(kOwners),
                         [](const auto& info) { return std::string(info.param.name); });

// What is done to an owner's file, or by the owner, while it waits in
// another process.
enum class Meanwhile { Nothing, Removed, ReplacedByACopy, WrittenAnew, ReplacedByAnEndedOwnersFile, Renamed,
                       FolderRemoved, ForkedAChild };

struct OwnerEndCase {
    const char* name;
    Meanwhile meanwhile;
    bool step;      // the owner takes a step (Token) before it is killed
    bool endProved; // once it is killed
};

void PrintTo(const OwnerEndCase& c, std::ostream* os) { *os << c.name; }

const OwnerEndCase kOwnerEnds[] = {
    {"Killed", Meanwhile::Nothing, false, true},
    {"KilledWithItsFileRemoved", Meanwhile::Removed, false, false},
    {"KilledAfterAStepPutItsRemovedFileBack", Meanwhile::Removed, true, true},
    {"KilledWithItsFileReplacedByACopy", Meanwhile::ReplacedByACopy, false, false},
    {"KilledAfterAStepPutItsFileBackOverACopy", Meanwhile::ReplacedByACopy, true, true},
    // Removed, then made again with what it held: the new file may be given
    // the freed inode.
    {"KilledWithItsFileWrittenAnew", Meanwhile::WrittenAnew, false, false},
    {"KilledWithItsFileReplacedByAnEndedOwnersFile", Meanwhile::ReplacedByAnEndedOwnersFile, false, false},
    {"KilledWithItsFileRenamed", Meanwhile::Renamed, false, false},
    {"KilledAfterAStepPutItsRenamedFileBack", Meanwhile::Renamed, true, true},
    {"KilledAfterAStepPutItsRemovedFolderBack", Meanwhile::FolderRemoved, true, true},
    // The child holds the file open, not the owner's lock.
    {"KilledWhileAForkedChildHoldsItsDescriptor", Meanwhile::ForkedAChild, false, true},
};

class OwnerInAnotherProcess : public ::testing::TestWithParam<OwnerEndCase> {};

// An owner in another process counts as running while it runs, whatever
// is done to its file; once it is killed, its end is proved only by a lock
// had on its own file: a name missing or holding another file proves
// nothing, until a step of the owner put its file back.
TEST_P(OwnerInAnotherProcess, RunsUntilALockOnItsOwnFileProvesItsEnd)
{
    beacon::testing::TempRegistry registry;
    const OwnerEndCase& c = GetParam();
    int said[2];
    ASSERT_EQ(::pipe(said), 0);
    beacon::testing::PausedProcess owner([&](const std::function<void()>& pause) {
        ClaimOwner mine;
        DWORD error = 0;
        const std::string token = mine.Token(error);
        pid_t child = 0;
        if (c.meanwhile == Meanwhile::ForkedAChild) {
            // Forked with the owner's descriptor, it outlives the owner; it
            // says when its fork is done.
            int forked[2];
            char done = 0;
            if (::pipe(forked) != 0 || (child = ::fork()) < 0) return 1;
            if (child == 0) {
                if (::write(forked[1], "f", 1) != 1) ::_exit(1);
                for (;;) ::pause();
            }
            if (::read(forked[0], &done, 1) != 1) return 1;
        }
        const std::string text = token + " " + std::to_string(child) + "\n";
        if (error != 0 || ::write(said[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) return 1;
        pause();
        if (c.step && (mine.Token(error), error != 0)) return 1;
        pause();
        return 0;
    });
    ASSERT_TRUE(owner.Paused());
    std::string token;
    pid_t child = 0;
    {
        char text[64] = {};
        ASSERT_GT(::read(said[0], text, sizeof text - 1), 0);
        std::istringstream words(text);
        words >> token >> child;
    }
    ::close(said[0]);
    ::close(said[1]);
    ASSERT_EQ(token.size(), 16u);
    const std::string file = ClaimOwner::Folder() + "/" + token;
    namespace fs = std::filesystem;
    switch (c.meanwhile) {
    case Meanwhile::Removed:
        fs::remove(file);
        break;
    case Meanwhile::ReplacedByACopy:
        fs::copy_file(file, file + ".copy");
        fs::rename(file + ".copy", file);
        break;
    case Meanwhile::WrittenAnew: {
        std::stringstream held;
        held << std::ifstream(file).rdbuf();
        fs::remove(file);
        std::ofstream(file) << held.str();
        break;
    }
    case Meanwhile::ReplacedByAnEndedOwnersFile: {
        std::string ended;
        {
            ClaimOwner other;
            DWORD error = 0;
            ended = other.Token(error);
            ASSERT_EQ(error, 0u);
        }
        ASSERT_FALSE(ClaimOwner::Running(ended));
        fs::rename(ClaimOwner::Folder() + "/" + ended, file);
        break;
    }
    case Meanwhile::Renamed:
        fs::rename(file, file + ".moved");
        break;
    case Meanwhile::FolderRemoved:
        fs::remove_all(ClaimOwner::Folder());
        break;
    case Meanwhile::Nothing:
    case Meanwhile::ForkedAChild:
        break;
    }
    EXPECT_TRUE(ClaimOwner::Running(token)) << "while it waits";
    owner.Continue();
    ASSERT_TRUE(owner.Paused());
    EXPECT_TRUE(ClaimOwner::Running(token)) << "after its step";
    owner.Kill();
    // Proved once, proved for every import that asks.
    for (int ask = 0; ask < 2; ++ask) EXPECT_EQ(ClaimOwner::Running(token), !c.endProved) << "once it ended";
    if (child > 0) ::kill(child, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Cases, OwnerInAnotherProcess, ::testing::ValuesIn(kOwnerEnds),
                         [](const auto& info) { return std::string(info.param.name); });

// Two processes go through the patients of one file at once, each step
// reading only what the other appended since its last: no patient is
// claimed by both, and every one ends taken, whichever took it.
TEST(LedgerSteps, TwoProcessesAtOnceNeverClaimOnePatientTwice)
{
    beacon::testing::TempRegistry registry;
    constexpr std::size_t kPatients = 40;
    const AutoImportLedger::Seen a{10, {1, 0}, {1, 0}};
    AutoImportLedger made;
    ASSERT_EQ(made.Update([&](AutoImportLedger& l) {
        l.Record("/w/a.kjf", a, kDigest, {10, false, std::vector<std::string>(kPatients, "o")});
    }),
              0);
    // Each claims what it can, in its own order, and settles what it claimed.
    const auto goThrough = [](bool backwards) {
        return [backwards] {
            ClaimOwner owner;
            DWORD error = 0;
            const std::string mark = owner.Token(error);
            AutoImportLedger ledger;
            std::string claimed;
            for (std::size_t i = 0; i < kPatients; ++i) {
                const std::size_t number = backwards ? kPatients - i : i + 1;
                bool mine = false;
                std::string state;
                if (ledger.Update([&](AutoImportLedger& l) { mine = l.Claim(kDigest, 10, kPatients, number, state, mark); }) != 0 ||
                    (mine && ledger.Update([&](AutoImportLedger& l) {
                        l.FlushLater();
                        l.SettlePatient(DigestOf(number), 't');
                        l.SetPatient(kDigest, number, "t", mark);
                    }) != 0))
                    return std::string("failed");
                if (mine) claimed += std::to_string(number) + ",";
            }
            return claimed;
        };
    };
    int fromOne = -1, fromOther = -1;
    const pid_t one = StartOther(goThrough(false), false, fromOne);
    const pid_t other = StartOther(goThrough(true), false, fromOther);
    const std::string first = SaidBy(one, fromOne), second = SaidBy(other, fromOther);
    ASSERT_GT(one, 0);
    ASSERT_GT(other, 0);
    ASSERT_NE(first, "failed");
    ASSERT_NE(second, "failed");
    for (std::size_t number = 1; number <= kPatients; ++number) {
        const std::string item = "," + std::to_string(number) + ",";
        EXPECT_NE(("," + first).find(item) == std::string::npos, ("," + second).find(item) == std::string::npos)
            << number << ": " << first << " / " << second;
    }
    AutoImportLedger kept;
    long error = 0;
    ASSERT_TRUE(kept.Load(error));
    std::string found;
    const AutoImportLedger::Bytes* bytes = kept.Find("/w/a.kjf", a, [] { return kDigest; }, found);
    ASSERT_NE(bytes, nullptr);
    EXPECT_TRUE(bytes->Done());
    for (std::size_t number = 1; number <= kPatients; ++number) EXPECT_EQ(kept.FindPatient(DigestOf(number)), 't');
}

// Another process that took the record's lock and stopped, holding it; -1
// when it could not take it.
pid_t StoppedHoldingTheLock()
{
    std::string said;
    const pid_t child = OtherProcess(
        [] {
            const auto* lock = new platform::sys::ExclusiveFileLock(AutoImportLedger::LockPath());
            return std::string(lock->Error() == 0 ? "held" : "failed");
        },
        true, said);
    if (child > 0 && said != "held") {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return -1;
    }
    return child;
}

// A start stopped inside a step holds the record's lock: another's step
// gives up after the wait, changing nothing, and goes on once it is let go.
TEST(LedgerSteps, ALockHeldByAStoppedProcessEndsTheWait)
{
    beacon::testing::TempRegistry registry;
    const pid_t child = StoppedHoldingTheLock();
    ASSERT_GT(child, 0);
    AutoImportLedger::SetLockWait(100);
    AutoImportLedger ledger;
    bool ran = false;
    EXPECT_EQ(ledger.Update([&](AutoImportLedger& l) {
        ran = true;
        l.SettlePatient(kPatient, 't');
    }),
              static_cast<long>(ERROR_LOCK_VIOLATION));
    EXPECT_FALSE(ran);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(ledger.Update([&](AutoImportLedger& l) { l.SettlePatient(kPatient, 't'); }), 0);
    AutoImportLedger::SetLockWait(-1);
    AutoImportLedger again;
    long error = 0;
    again.Load(error);
    EXPECT_EQ(again.FindPatient(kPatient), 't');
}

// An import that read the journal waits; another writes the journal anew
// twice, and the file system gives the latest the inode the waiting import
// read, with a larger size: the waiting import reads it whole, and does not
// take again the patient the other took meanwhile.
TEST(LedgerJournal, WrittenAnewIntoTheFileReadBeforeIsReadWhole)
{
    beacon::testing::TempRegistry registry;
    const AutoImportLedger::Seen a{10, {1, 0}, {1, 0}};
    AutoImportLedger other, waiting;
    ASSERT_EQ(other.Update([&](AutoImportLedger& l) { l.Record("/w/a.kjf", a, kDigest, {10, false, {"o", "o"}}); }), 0);
    ASSERT_EQ(waiting.Update([](AutoImportLedger&) {}), 0);
    // The file read, kept from being given to another, to stand for the inode given back.
    const std::string journal = AutoImportLedger::JournalPath(), read = journal + ".read";
    const auto readSize = std::filesystem::file_size(journal);
    std::filesystem::create_hard_link(journal, read);
    std::string state;
    ASSERT_EQ(other.Update([&](AutoImportLedger& l) { EXPECT_TRUE(l.Claim(kDigest, 10, 2, 1, state)); }), 0);
    ASSERT_EQ(other.Update([&](AutoImportLedger& l) {
        l.SettlePatient(kPatient, 't');
        l.SetPatient(kDigest, 1, "t");
    }),
              0);
    ASSERT_EQ(other.Save(), 0);
    ASSERT_EQ(other.Save(), 0);
    const std::string now = FileText(journal);
    ASSERT_GT(now.size(), readSize);
    std::ofstream(read, std::ios::binary | std::ios::trunc) << now;
    std::filesystem::rename(read, journal);
    bool claimed = true;
    ASSERT_EQ(waiting.Update([&](AutoImportLedger& l) { claimed = l.Claim(kDigest, 10, 2, 1, state); }), 0);
    EXPECT_FALSE(claimed);
    EXPECT_EQ(state, "t");
    EXPECT_EQ(waiting.FindPatient(kPatient), 't');
    EXPECT_TRUE(waiting.Unreadable().empty());
}

// A journal of the older form, whose head names no generation, is read
// whole, its last line without end left out; the next step writes it anew
// under a generation of its own, and what it held stays.
TEST(LedgerJournal, OfTheOlderFormIsReadAndWrittenAnewUnderAGeneration)
{
    beacon::testing::TempRegistry registry;
    const AutoImportLedger::Seen a{10, {1, 0}, {1, 0}};
    const std::string journal = AutoImportLedger::JournalPath();
    std::ofstream(journal, std::ios::binary) << AutoImportLedger::kJournalHead << "\ni 10 1.0 1.0 " << kDigest
                                             << " /w/a.kjf\nb 10 " << kDigest << " t,o\np t " << kPatient
                                             << "\nb 10 " << kDigest << " t";
    AutoImportLedger ledger;
    long error = 0;
    ASSERT_TRUE(ledger.Load(error));
    EXPECT_TRUE(ledger.Unreadable().empty());
    std::string found, state;
    const AutoImportLedger::Bytes* bytes = ledger.Find("/w/a.kjf", a, [] { return kDigest; }, found);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes->patients, (std::vector<std::string>{"t", "o"}));
    ASSERT_EQ(ledger.Update([&](AutoImportLedger& l) { EXPECT_TRUE(l.Claim(kDigest, 10, 2, 2, state)); }), 0);
    const std::string written = FileText(journal);
    const std::string head = written.substr(0, written.find('\n'));
    EXPECT_EQ(head.size(), std::string(AutoImportLedger::kJournalHead).size() + 33) << head;
    AutoImportLedger again;
    ASSERT_TRUE(again.Load(error));
    EXPECT_EQ(again.FindPatient(kPatient), 't');
    bytes = again.Find("/w/a.kjf", a, [] { return kDigest; }, found);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes->patients, (std::vector<std::string>{"t", "g"}));
}

// A step of an import on a file of two patients, the first taken, whose
// append is cut at each of its bytes by a file-size limit (a full disk, a
// quota); then another import, which read the record before, takes another
// file, and a start reads the record: the cut step counts as far as its whole
// lines go, and no patient of its file is settled by it.
enum class Cut { Claim, Settle, PassOver, NewFile, KnownFileElsewhere };

struct CutCase {
    const char* name;
    Cut step;
    std::string second; // the second patient's state before the step
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

const std::string kOwner = "0123456789abcdef";

const CutCase kCuts[] = {
    {"AClaim", Cut::Claim, "o"},
    {"ATakenPatientSettled", Cut::Settle, "g" + kOwner},
    {"AFailedPatientPassedOver", Cut::PassOver, "f0123abcd"},
    {"ANewFile", Cut::NewFile, "o"},
    {"AKnownFileAtAnotherPath", Cut::KnownFileElsewhere, "o"},
};

class CutAppend : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutAppend, SettlesNothing)
{
    const CutCase& c = GetParam();
    beacon::testing::TempRegistry registry;
    const AutoImportLedger::Seen a{10, {1, 0}, {1, 0}}, b{20, {2, 0}, {2, 0}}, n{30, {3, 0}, {3, 0}};
    const std::string digestB(64, 'b'), digestN(64, 'f'), newPath = "/w/new.kjf", elsewhere = "/w/copy/a.kjf";
    const std::vector<std::string> before{"t", c.second};
    AutoImportLedger made;
    ASSERT_EQ(made.Update([&](AutoImportLedger& l) { l.Record("/w/a.kjf", a, kDigest, {10, false, before}); }), 0);
    const std::string journal = AutoImportLedger::JournalPath(), held = FileText(journal);
    const auto step = [&](AutoImportLedger& l) {
        std::string state, found;
        switch (c.step) {
        case Cut::Claim: l.Claim(kDigest, 10, 2, 2, state, kOwner); break;
        case Cut::Settle:
            l.FlushLater();
            l.SettlePatient(kPatient, 't');
            l.SetPatient(kDigest, 2, "t", kOwner);
            break;
        case Cut::PassOver:
            l.SettlePatient(kPatient, 's');
            l.SetPatient(kDigest, 2, "s");
            break;
        case Cut::NewFile: l.Record(newPath, n, digestN, {30, false, {"o", "o"}}); break;
        case Cut::KnownFileElsewhere: l.Find(elsewhere, a, [] { return kDigest; }, found); break;
        }
    };
    // How long the step's lines are, written whole.
    AutoImportLedger whole;
    ASSERT_EQ(whole.Update(step), 0);
    const std::size_t length = FileText(journal).size() - held.size();
    ASSERT_GT(length, 0u);
    // Nothing of a step cut short is read, nor told as a record damaged.
    std::vector<std::size_t> toldAsUnreadable;
    for (std::size_t cut = 0; cut < length; ++cut) {
        SCOPED_TRACE("cut after " + std::to_string(cut) + " of " + std::to_string(length) + " bytes");
        std::ofstream(journal, std::ios::binary | std::ios::trunc) << held;
        AutoImportLedger waiting;
        ASSERT_EQ(waiting.Update([](AutoImportLedger&) {}), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{static_cast<rlim_t>(held.size() + cut), static_cast<rlim_t>(held.size() + cut)};
            AutoImportLedger cutShort;
            ::_exit(::setrlimit(RLIMIT_FSIZE, &limit) == 0 && cutShort.Update(step) != 0 ? 0 : 1);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the step did not fail";
        ASSERT_EQ(std::filesystem::file_size(journal), held.size() + cut);
        ASSERT_EQ(waiting.Update([&](AutoImportLedger& l) {
            l.FlushLater();
            l.Take("/w/b.kjf", b, false, digestB);
        }),
                  0);

        AutoImportLedger start;
        long error = 0;
        ASSERT_TRUE(start.Load(error));
        if (!start.Unreadable().empty()) toldAsUnreadable.push_back(cut);
        for (AutoImportLedger* seen : {&waiting, &start}) {
            std::string found;
            const AutoImportLedger::Bytes* bytes = seen->Find("/w/a.kjf", a, [] { return kDigest; }, found);
            ASSERT_NE(bytes, nullptr);
            EXPECT_EQ(bytes->patients, before);
            EXPECT_NE(seen->Find("/w/b.kjf", b, [] { return std::string(); }, found), nullptr);
            bytes = seen->Find(newPath, n, [&digestN] { return digestN; }, found);
            EXPECT_TRUE(!bytes || !bytes->Done());
            // No path a cut line may name is known.
            for (const std::string& path : {newPath, elsewhere})
                for (std::size_t size = 1; size < path.size(); ++size)
                    EXPECT_EQ(seen->Find(path.substr(0, size), c.step == Cut::NewFile ? n : a,
                                         [] { return std::string(); }, found),
                              nullptr)
                        << path.substr(0, size);
        }
        if (HasFailure()) break;
    }
    EXPECT_EQ(toldAsUnreadable, std::vector<std::size_t>{});
}

INSTANTIATE_TEST_SUITE_P(Steps, CutAppend, ::testing::ValuesIn(kCuts),
                         [](const auto& info) { return std::string(info.param.name); });

// A writer of the record killed while writing a file anew leaves a whole
// copy beside it under its own name; every write anew is made under the
// record's lock, so the next step, which holds it, removes what it finds,
// whatever process now has the writer's number. A writer inside its step
// holds the lock: its file stays.
TEST(LedgerJournal, WhatAWriterKilledMidwayLeftIsRemovedByTheNextStep)
{
    beacon::testing::TempRegistry registry;
    AutoImportLedger ledger;
    ASSERT_EQ(ledger.Update([](AutoImportLedger& l) { l.SettlePatient(kPatient, 't'); }), 0);
    const std::string journal = AutoImportLedger::JournalPath();
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const std::vector<std::string> left = {journal + ".tmp" + std::to_string(gone) + "_1",
                                           journal + ".tmp" + std::to_string(::getpid()) + "_7",
                                           AutoImportLedger::LockPath() + ".written.tmp1_2"};
    const std::string others = journal + ".tmp" + std::to_string(gone) + "_x";
    for (const std::string& path : left) std::ofstream(path) << "a whole copy\n";
    std::ofstream(others) << "not a temporary file of the record\n";

    // A writer inside its step.
    const pid_t writing = StoppedHoldingTheLock();
    ASSERT_GT(writing, 0);
    AutoImportLedger::SetLockWait(100);
    EXPECT_NE(ledger.Update([](AutoImportLedger& l) { l.SettlePatient(DigestOf(1), 't'); }), 0);
    for (const std::string& path : left) EXPECT_TRUE(std::filesystem::exists(path)) << path;
    ::kill(writing, SIGKILL);
    ::waitpid(writing, nullptr, 0);
    AutoImportLedger::SetLockWait(-1);

    ASSERT_EQ(ledger.Update([](AutoImportLedger& l) { l.SettlePatient(DigestOf(1), 't'); }), 0);
    for (const std::string& path : left) EXPECT_FALSE(std::filesystem::exists(path)) << path;
    EXPECT_TRUE(std::filesystem::exists(others));
}

// An owner killed while making its file leaves it under a name of its own
// ("<token>.new"); owners make their files one at a time, so the next
// owner made removes it, and one made while another is making its file does
// not.
TEST(ClaimOwnerFiles, AFileLeftUnnamedIsRemovedWhenNoOwnerIsMakingOne)
{
    beacon::testing::TempRegistry registry;
    ASSERT_TRUE(std::filesystem::create_directories(ClaimOwner::Folder()));
    const std::string unnamed = ClaimOwner::Folder() + "/0123456789abcdef.new";
    std::ofstream(unnamed).close();
    {
        // Another owner making its file.
        const platform::sys::ExclusiveFileLock making(ClaimOwner::Folder() + "/lock");
        ASSERT_EQ(making.Error(), 0u);
        beacon::testing::ScopedEnv wait("BEACON_LOCK_WAIT_MS", "100");
        ClaimOwner meanwhile;
        DWORD error = 0;
        EXPECT_EQ(meanwhile.Token(error), "");
        EXPECT_EQ(error, ERROR_LOCK_VIOLATION);
        EXPECT_TRUE(std::filesystem::exists(unnamed));
    }
    ClaimOwner owner;
    DWORD error = 0;
    EXPECT_NE(owner.Token(error), "");
    EXPECT_EQ(error, 0u);
    EXPECT_FALSE(std::filesystem::exists(unnamed));
}

// Owners' files are the proof that their runs ended while a mark names
// them; one that no mark names any longer, of an owner that ended, goes.
// A running owner's file stays, named or not, and so does an ended
// owner's whose mark is still in the record.
TEST(ClaimOwnerFiles, AnEndedOwnersFileGoesOnceNoMarkNamesIt)
{
    beacon::testing::TempRegistry registry;
    const auto ended = [] {
        std::string token;
        OtherProcess(
            [] {
                ClaimOwner owner;
                DWORD error = 0;
                return owner.Token(error);
            },
            false, token);
        return token;
    };
    const std::string unnamed = ended(), named = ended();
    ASSERT_FALSE(unnamed.empty());
    ASSERT_FALSE(named.empty());
    ClaimOwner running;
    DWORD error = 0;
    const std::string live = running.Token(error);
    ASSERT_EQ(error, 0u);

    ClaimOwner::RemoveEnded([&named](const std::string& token) { return token == named; });
    const auto exists = [](const std::string& token) {
        return std::filesystem::exists(ClaimOwner::Folder() + "/" + token);
    };
    EXPECT_FALSE(exists(unnamed));
    EXPECT_TRUE(exists(named));
    EXPECT_FALSE(ClaimOwner::Running(named));
    EXPECT_TRUE(exists(live));
    EXPECT_TRUE(ClaimOwner::Running(live));
}

// The record made anew and an owner's file put in place, with each of
// their calls met in turn by an I/O error, a full disk, a power cut (either
// model of what it does to names) or an I/O error and then a power cut,
// and the step cut just after it ends: a step told done is there at the
// next start; one that failed (a folder sync that fails included) is told
// and leaves nothing; the next step is done.
struct SweptStep {
    const char* name;
    // Runs the step; "" when it fails, else what tells its result apart.
    std::function<std::string(std::optional<ClaimOwner>& owner)> step;
    // Whether the result the step told is there.
    std::function<bool(const std::string& result)> there;
    // Whether anything a failed step would have made is there.
    std::function<bool()> anyLeft;
};

void PrintTo(const SweptStep& c, std::ostream* os) { *os << c.name; }

const AutoImportLedger::Seen kSwept{10, {1, 0}, {1, 0}};

bool Recorded(const std::string& path)
{
    AutoImportLedger start;
    long error = 0;
    std::string found;
    return start.Load(error) && start.Find(
                                    path, kSwept, [] { return kDigest; }, found) != nullptr;
}

const SweptStep kSweptSteps[] = {
    {"TheRecordMadeAnew",
     [](std::optional<ClaimOwner>&) {
         AutoImportLedger ledger;
         return ledger.Update([](AutoImportLedger& l) {
             l.Record("/w/a.kjf", kSwept, kDigest, {10, false, {"o"}});
         }) == 0
                    ? std::string("/w/a.kjf")
                    : std::string();
     },
     [](const std::string& path) { return Recorded(path); }, [] { return Recorded("/w/a.kjf"); }},
    {"AnOwnersFilePutInPlace",
     [](std::optional<ClaimOwner>& owner) {
         DWORD error = 0;
         owner.emplace();
         const std::string token = owner->Token(error);
         return error == 0 ? token : std::string();
     },
     [](const std::string& token) { return std::filesystem::exists(ClaimOwner::Folder() + "/" + token); },
     [] {
         // An owner's file at its name: sixteen hexadecimal digits.
         std::error_code error;
         for (const auto& entry : std::filesystem::directory_iterator(ClaimOwner::Folder(), error))
             if (const std::string name = entry.path().filename().string();
                 name.size() == 16 && name.find_first_not_of("0123456789abcdef") == std::string::npos)
                 return true;
         return false;
     }},
};

class SweptLedgerStep : public ::testing::TestWithParam<SweptStep> {};

TEST_P(SweptLedgerStep, IsToldAndWhatWasToldLasts)
{
    using beacon::testing::CallFault;
    const SweptStep& c = GetParam();
    int runs = 0, failedByAnIoError = 0;
    for (const CallFault fault : beacon::testing::kEveryFaultAndCut) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(std::string(beacon::testing::CallFaultName(fault)) + " at call " + std::to_string(nth));
            beacon::testing::TempRegistry registry;
            // What the step told, kept outside the swept folder: a cut does not take it back.
            const beacon::testing::TempDir toldDir;
            const std::string toldFile = toldDir.File("told");
            std::optional<ClaimOwner> owner;
            const bool struck = beacon::testing::RunWithCallFault(registry.Dir(), nth, fault, [&] {
                const std::string result = c.step(owner);
                std::ofstream(toldFile) << (result.empty() ? "failed" : "done " + result);
            });
            const std::string told = FileText(toldFile);
            if (told.rfind("done ", 0) == 0) {
                EXPECT_TRUE(c.there(told.substr(5))) << "told done, then lost";
            }
            if (!struck) {
                EXPECT_EQ(told.rfind("done ", 0), 0u) << told;
                break;
            }
            ++runs;
            if (told == "failed") {
                EXPECT_FALSE(c.anyLeft()) << "told failed, yet made";
                if (fault == CallFault::IoError) ++failedByAnIoError;
            }
            owner.reset();
            // The next step, without a fault.
            std::optional<ClaimOwner> next;
            const std::string result = c.step(next);
            EXPECT_NE(result, "");
            EXPECT_TRUE(c.there(result));
        }
    }
    // The step has a call (its folder's sync at least) whose failure fails it.
    EXPECT_GT(failedByAnIoError, 0);
    ::testing::Test::RecordProperty("runs", runs);
}

INSTANTIATE_TEST_SUITE_P(Steps, SweptLedgerStep, ::testing::ValuesIn(kSweptSteps),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
