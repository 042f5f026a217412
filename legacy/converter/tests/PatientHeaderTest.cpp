#include <gtest/gtest.h>

#include "PatientHeader.h"

namespace VelKjfConv {
namespace {

TEST(PatientHeaderTest, FixedBlocksEndAMinuteBeforeTheNextAndNumbersAreUnknown) {
    VelKjfFormat::PatientRecords header = ConverterPatientHeader();
    const auto& p5 = header.data5;
    EXPECT_EQ(p5.m_sMealFlag, 2);
    struct Block {
        const std::string& from;
        const std::string& to;
        const char* expectedFrom;
        const char* expectedTo;
    } blocks[] = {{p5.m_szBBFrom, p5.m_szBBTo, "060000", "085900"}, {p5.m_szABFrom, p5.m_szABTo, "090000", "115900"},
                  {p5.m_szBLFrom, p5.m_szBLTo, "120000", "145900"}, {p5.m_szALFrom, p5.m_szALTo, "150000", "175900"},
                  {p5.m_szBDFrom, p5.m_szBDTo, "180000", "195900"}, {p5.m_szADFrom, p5.m_szADTo, "200000", "215900"},
                  {p5.m_szSleepFrom, p5.m_szSleepTo, "220000", "025900"},
                  {p5.m_szNightFrom, p5.m_szNightTo, "030000", "055900"}};
    for (const Block& b : blocks) {
        EXPECT_EQ(b.from, b.expectedFrom);
        EXPECT_EQ(b.to, b.expectedTo);
    }
    EXPECT_EQ(header.data6.m_bKindOfPerson, -1);
    EXPECT_FLOAT_EQ(header.data6.m_fHbA1c, -1.0F);
    EXPECT_FLOAT_EQ(header.data6.m_fWeight, -1.0F);
    EXPECT_EQ(header.data1.m_szDOB, "19000101");
    EXPECT_EQ(header.data1.m_sSinceYear, -1);
    EXPECT_EQ(header.data1.m_sDietSinceYear, -1);
    EXPECT_EQ(header.data1.m_sOralSinceYear, -1);
    EXPECT_EQ(header.data1.m_lGender, 0);
    EXPECT_EQ(header.data3.m_lDID1, 0);
    EXPECT_EQ(header.data3.m_lDID2, -1);
    EXPECT_EQ(header.data3.m_lDID3, -1);
}

TEST(PatientHeaderTest, OnlyTheStreamsTheOlderProgramHadArePresent) {
    for (bool withMeasurements : {false, true}) {
        VelKjfFile::KjfPatient patient = ConverterPatient(withMeasurements);
        EXPECT_EQ(patient.patient, ConverterPatientHeader());
        EXPECT_TRUE(patient.logbook && patient.logbook->empty());
        EXPECT_TRUE(patient.visits && patient.visits->empty());
        EXPECT_EQ(patient.measurements.has_value(), withMeasurements);
        EXPECT_FALSE(patient.therapies || patient.therapyPlans || patient.notes || patient.basalRates ||
                     patient.educations || patient.medications || patient.complications || patient.qualityOfLife);
    }
}

} // namespace
} // namespace VelKjfConv
