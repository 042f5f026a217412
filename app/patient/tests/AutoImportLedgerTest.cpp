// The record of taken files as the registry keeps it: texts of both forms
// read back, damaged texts (a hostile or cut value) left out one by one;
// the texts of bytes with the states of their patients.
#include "app/patient/AutoImportLedger.h"

#include <gtest/gtest.h>

#include <string>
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
    // Beside a good text, which a bad one never takes with it.
    const auto entries = AutoImportLedger::Decode({c.text, "i 1 1.0 1.0 " + kDigest + " /w/good.kjf"});
    EXPECT_EQ(entries.count("/w/good.kjf"), 1u);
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
    const auto bytes = AutoImportLedger::DecodeBytes({c.text, "b 1 " + other + " o", "i 1 1.0 1.0 " + kDigest + " /w/a"});
    EXPECT_EQ(bytes.count(other), 1u);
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

} // namespace
