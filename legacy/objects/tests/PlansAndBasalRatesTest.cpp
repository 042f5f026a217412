// Therapy plans (table THERPLAN) and pump basal-rate profiles (the shared
// table PUMP) through the gateway and their objects.
#include <cstring>

#include "LegacyServerFixture.h"
#include "platform/com/Activation.h"

namespace legacy::testing {
namespace {

using namespace JXCOMOBJLib;
using platform::com::ComPtr;

// Puts plans and profiles through their list objects and compares the outcome with the tables or
// with a freshly loaded object. Init ties a list object to the gateway and a patient and loads
// that patient's entries; inserts, updates and deletes then change both the list and its table.
// The patient object has to outlive the list that refers to it. The tests count on patient 5
// having no plans or profiles except those they add themselves.
constexpr LONG kPatient = 5;

// A plan with every text at its full length, apostrophes among them.
tagTHERAPYPLANENTRY FullPlan(const char* date)
{
    // Zeroing everything first supplies the end of each text, since the fills below stop one
    // character short of the 21 and 41 character fields.
    tagTHERAPYPLANENTRY plan{};
    plan.m_lID = kPatient;
    std::strcpy(plan.m_szDate, date);
    for (int k = 0; k < 8; ++k) plan.m_fDiet[k] = 1.5f + static_cast<float>(k);
    std::memset(plan.m_szDietUnit, '\'', 12);
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 8; ++k) plan.m_fInsulin[j][k] = static_cast<float>(j * 10 + k) + 0.25f;
    plan.m_sSMBG = 4;
    plan.m_sKetones = 1;
    for (int k = 0; k < 6; ++k) {
        for (char(*texts)[21] : {plan.m_szCorrectionInjMeal, plan.m_szCorrectionIns, plan.m_szCorrectionAddKH}) {
            std::memset(texts[k], 'a' + k, 20);
            // The apostrophe moves with k, so k = 2 gives "cc'ccc" and so on up to 20 characters.
            // An apostrophe ends a text literal in SQL, so it is tried at several places.
            texts[k][k] = '\'';
        }
        for (char(*texts)[41] : {plan.m_szSport, plan.m_szHint}) {
            std::memset(texts[k], 'K' + k, 40);
            // Counted from the end here: for k = 0 the apostrophe is the very last of the 40
            // characters, for k = 5 it is at index 34.
            texts[k][39 - k] = '\'';
        }
    }
    // This letter takes two bytes in UTF-8, so the text is 41 bytes long in the table though it
    // has 40 characters.
    plan.m_szSport[2][5] = '\xFC'; // Windows-1252
    plan.m_lUID = 2;
    return plan;
}

tagBASALRATEENTRY Profile(const char* date, const char* time, std::int32_t soll, float rate)
{
    tagBASALRATEENTRY e{};
    e.m_lID = kPatient;
    std::strcpy(e.m_szDate, date);
    std::strcpy(e.m_szTime, time);
    e.m_bSoll = soll;
    // One rate throughout, so reading back h1 alone is enough to recognise a profile.
    for (float& h : e.m_fBHD) h = rate;
    return e;
}

class PlansAndBasalRatesTest : public LegacyServerFixture {
protected:
    ComPtr<IPatient> Patient() { return PatientObject(kPatient); }
    template <class I>
    ComPtr<I> Loaded(const char* progId, IPatient* patient)
    {
        auto object = Create<I>(progId);
        object->Init(gateway.Get(), patient);
        return object;
    }
    std::vector<std::string> PumpRows()
    {
        // In SQL, joining a NULL makes the whole text NULL, so a blank Soll is spelled out to keep
        // its row visible.
        return FirstColumn(TableFile("PUMP", true), "SELECT Dat || ' ' || Tim || ' ' || IFNULL(Soll, 'NULL') || ' ' || h1 FROM PUMP "
                                                    "WHERE ID = 5 ORDER BY Dat, Tim, Soll");
    }
};

TEST_F(PlansAndBasalRatesTest, AFullLengthPlanIsStoredAndReadBackWhole)
{
    auto patient = Patient();
    auto plans = Loaded<ITherapyPlan>("LorantPro.TherapyPlan", patient.Get());
    auto first = FullPlan("19990101");
    // The plan goes in with an empty first hint; storing the full one for the same date must then
    // replace it, so the hint read back later comes from StoreEntry.
    std::memset(first.m_szHint[0], 0, sizeof first.m_szHint[0]);
    INT position = -1;
    ASSERT_EQ(plans->InsertEntry(&first, &position, TRUE), S_OK);
    auto full = FullPlan("19990101");
    ASSERT_EQ(plans->StoreEntry(&full), S_OK);

    auto reader = Patient(); // the plans hold their patient without a reference
    auto again = Loaded<ITherapyPlan>("LorantPro.TherapyPlan", reader.Get());
    tagTHERAPYPLANENTRY* read = nullptr;
    INT index = -1;
    ASSERT_EQ(again->GetEntryByDate(const_cast<char*>("19990615"), &read, &index), S_OK);
    ASSERT_NE(read, nullptr);
    // A plan holds until the next one begins: asked for 1999-06-15, the list answers with the plan
    // of 1999-01-01.
    EXPECT_EQ(index, 0);
    // Comparing bytes works because values such as 1.5 and 10.25 are exact in binary and lose
    // nothing on the way.
    EXPECT_EQ(std::memcmp(read->m_fDiet, full.m_fDiet, sizeof full.m_fDiet), 0);
    EXPECT_EQ(std::memcmp(read->m_fInsulin, full.m_fInsulin, sizeof full.m_fInsulin), 0);
    EXPECT_STREQ(read->m_szDietUnit, full.m_szDietUnit);
    for (int k = 0; k < 6; ++k) {
        EXPECT_STREQ(read->m_szCorrectionInjMeal[k], full.m_szCorrectionInjMeal[k]) << k;
        EXPECT_STREQ(read->m_szCorrectionAddKH[k], full.m_szCorrectionAddKH[k]) << k;
        EXPECT_STREQ(read->m_szSport[k], full.m_szSport[k]) << k;
        EXPECT_STREQ(read->m_szHint[k], full.m_szHint[k]) << k;
    }
    EXPECT_EQ(read->m_sSMBG, 4);
    EXPECT_EQ(read->m_pszComment, nullptr);

    ASSERT_EQ(again->GetEntryByDate(const_cast<char*>("19981231"), &read, &index), S_OK);
    // Before the first plan the call still succeeds, so callers must test the pointer and not the
    // result.
    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(index, -1);
}

TEST_F(PlansAndBasalRatesTest, AnUnterminatedRuleTextIsRefused)
{
    auto patient = Patient();
    auto plans = Loaded<ITherapyPlan>("LorantPro.TherapyPlan", patient.Get());
    auto plan = FullPlan("19990101");
    std::memset(plan.m_szCorrectionIns[5], 'z', sizeof plan.m_szCorrectionIns[5]); // 21 characters, no end
    INT position = -1;
    EXPECT_EQ(plans->InsertEntry(&plan, &position, TRUE), S_FALSE);
    EXPECT_EQ(Value(TableFile("THERPLAN"), "SELECT COUNT(*) FROM THERPLAN WHERE ID = 5"), "0");
}

TEST_F(PlansAndBasalRatesTest, ProfilesOfOneDateAndTimeDifferInSoll)
{
    Exec(TableFile("PUMP", true), "INSERT INTO PUMP (ID, Dat, Tim, Soll, h1) VALUES (5, '1999-01-01', '08:00:00', 1, 1.5),"
                                  " (5, '1999-01-01', '08:00:00', 0, 0.5), (5, '1999-02-01', '07:00:00', NULL, 2.5)");
    auto patient = Patient();
    auto rates = Loaded<IBasalRate>("LorantPro.BasalRate", patient.Get());
    tagBASALRATEENTRY** list = nullptr;
    INT count = 0;
    ASSERT_EQ(rates->GetBasalRateList(&list, &count), S_OK);
    ASSERT_EQ(count, 3);
    // Inserted the other way round: within one date and time the list puts Soll 0 before 1.
    EXPECT_EQ(list[0]->m_bSoll, 0);
    EXPECT_EQ(list[1]->m_bSoll, 1);
    EXPECT_EQ(list[2]->m_bSoll, 1); // a blank Soll reads as 1

    // Updating one profile leaves the other of its date and time alone.
    list[1]->m_fBHD[0] = 9;
    ASSERT_EQ(rates->UpdateEntry(list[1]), S_OK);
    // The third row keeps its NULL: reading it as 1 does not write that value back.
    EXPECT_EQ(PumpRows(), (std::vector<std::string>{"1999-01-01 08:00:00 0 0.5", "1999-01-01 08:00:00 1 9.0",
                                                    "1999-02-01 07:00:00 NULL 2.5"}));

    auto early = Profile("19990101", "060000", 1, 3);
    INT position = -1;
    ASSERT_EQ(rates->InsertEntry(&early, &position, TRUE), S_OK);
    EXPECT_EQ(position, 2); // after every profile of its date, whatever its time
    // The position is required; -1 does not make the list search for the entry, and nothing is
    // deleted.
    EXPECT_EQ(rates->DeleteEntry(&early, -1), S_FALSE);
    EXPECT_EQ(PumpRows().size(), 4u);
    ASSERT_EQ(rates->DeleteEntry(&early, 2), S_OK);
    EXPECT_EQ(PumpRows().size(), 3u);

    // Back to the constructed state: the next Init reads again.
    ASSERT_EQ(rates->Reset(), S_OK);
    rates->GetCount(&count);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(rates->Init(gateway.Get(), patient.Get()), S_OK);
    rates->GetCount(&count);
    EXPECT_EQ(count, 3);
}

TEST_F(PlansAndBasalRatesTest, StoreLeavesOutProfilesThePatientCovers)
{
    Exec(TableFile("PUMP", true), "INSERT INTO PUMP (ID, Dat, Tim, Soll, h1) VALUES (5, '1999-03-01', '08:00:00', 1, 1)");
    auto source = Create<IBasalRate>("LorantPro.BasalRate");
    // The patient's own profile begins on 1999-03-01. Only the entry dated before it is stored;
    // the one of the same day and the later one are left out, although their time or Soll differs.
    tagBASALRATEENTRY entries[] = {Profile("19990201", "080000", 1, 2), Profile("19990301", "090000", 1, 3),
                                   Profile("19990401", "080000", 0, 4)};
    source->Add(entries, 3);
    auto patient = Patient();
    source->SetID(gateway.Get(), patient.Get());
    LONG dupls = -1, noSaves = -1;
    ASSERT_EQ(source->Store(patient.Get(), nullptr, &dupls, &noSaves), S_OK);
    // Entries left out as covered are counted here and not among those that could not be saved.
    EXPECT_EQ(dupls, 2);
    EXPECT_EQ(noSaves, 0);
    EXPECT_EQ(PumpRows(), (std::vector<std::string>{"1999-02-01 08:00:00 1 2.0", "1999-03-01 08:00:00 1 1.0"}));
}

} // namespace
} // namespace legacy::testing
