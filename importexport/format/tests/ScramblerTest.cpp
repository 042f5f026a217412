/*
 * Checks that Scramble, which works in place, undoes itself when run again with the same seed and
 * that no other seed undoes it. PatientRecordBytes packs one filled sample of each patient record,
 * and record i is paired with kPatientRecordSeeds[i], so the order of that list matters. The other
 * tests look at the seeds, the keystream and empty input.
 */
#include "VelKjfFormat/Scrambler.h"

#include "VelKjfFormat/RecordCodec.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace VelKjfFormat {
namespace {

std::vector<std::vector<std::uint8_t>> PatientRecordBytes()
{
    tagPATIENTDATA1 d1;
    d1.m_szLastName = "M\u00fcller";
    d1.m_szFirstName = "Anna";
    tagPATIENTDATA2 d2;
    d2.m_szCity = "K\u00f6ln";
    tagPATIENTDATA3 d3;
    d3.m_szMeterName1 = "Meter";
    tagPATIENTDATA4 d4;
    d4.m_szPrivIncName = "Insurer";
    tagPATIENTDATA5 d5;
    d5.m_szBBFrom = "060000";
    tagPATIENTDATA6 d6;
    d6.m_szPubertyState = "Tanner II";
    return {Pack(d1), Pack(d2), Pack(d3), Pack(d4), Pack(d5), Pack(d6)};
}

TEST(ScramblerTest, EachRecordIsRestoredByItsOwnSeedOnly)
{
    auto records = PatientRecordBytes();
    for (std::size_t i = 0; i < records.size(); ++i) {
        auto bytes = records[i];
        Scramble(bytes, kPatientRecordSeeds[i]);
        EXPECT_NE(bytes, records[i]) << "record " << i + 1;
        // The second pass tries each seed on the scrambled copy: for i = 1 only j = 1 may give the
        // city record back.
        for (std::size_t j = 0; j < kPatientRecordSeeds.size(); ++j) {
            auto back = bytes;
            Scramble(back, kPatientRecordSeeds[j]);
            if (i == j)
                EXPECT_EQ(back, records[i]) << "record " << i + 1;
            else
                EXPECT_NE(back, records[i]) << "record " << i + 1 << " with seed " << j + 1;
        }
    }
}

TEST(ScramblerTest, SeedsAreDistinctAndNonZero)
{
    std::set<std::uint16_t> seeds(kPatientRecordSeeds.begin(), kPatientRecordSeeds.end());
    // A set drops duplicates, so equal sizes mean that no seed occurs twice.
    EXPECT_EQ(seeds.size(), kPatientRecordSeeds.size());
    EXPECT_EQ(seeds.count(0), 0U);
}

TEST(ScramblerTest, KeystreamDoesNotRepeatWithinARecord)
{
    // Zero bytes scrambled show the keystream itself; a register that fell
    // into a short cycle would repeat within the longest record.
    std::vector<std::uint8_t> zeros(1044);
    Scramble(zeros, kPatientRecordSeeds[0]);
    // Compares the keystream with itself shifted by period bytes: for period 4, bytes 4 to 1043
    // against bytes 0 to 1039.
    for (std::size_t period = 1; period <= 64; ++period)
        EXPECT_FALSE(std::equal(zeros.begin() + static_cast<std::ptrdiff_t>(period), zeros.end(), zeros.begin()))
            << period;
}

TEST(ScramblerTest, EmptyRecordIsLeftAlone)
{
    std::vector<std::uint8_t> none;
    Scramble(none, kPatientRecordSeeds[0]);
    EXPECT_TRUE(none.empty());
}

} // namespace
} // namespace VelKjfFormat
