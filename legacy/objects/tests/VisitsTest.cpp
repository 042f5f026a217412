// A patient's visits and the marking of pre-meal readings.
#include <cstring>

#include "LegacyServerFixture.h"

namespace legacy::testing {
namespace {

using namespace JXCOMOBJLib;
using platform::com::ComPtr;

class VisitsTest : public LegacyServerFixture {
protected:
    // Each call makes a new object, so its visits are read from the table again and not taken from
    // an earlier object.
    ComPtr<IPatient> Patient(LONG id)
    {
        auto patient = Create<IPatient>("LorantPro.Patient");
        patient->SetID(id, gateway.Get());
        return patient;
    }
    // Gives date and operator of each visit in the object's order. Calling it also makes the
    // object load its visits, which is why some tests drop the result.
    static std::vector<std::pair<std::string, LONG>> Visits(IPatient* patient)
    {
        tagVISIT* list = nullptr;
        SHORT count = 0;
        EXPECT_EQ(patient->GetVisits(&list, &count), S_OK);
        std::vector<std::pair<std::string, LONG>> visits;
        for (SHORT i = 0; i < count; ++i) visits.emplace_back(list[i].m_szDate, list[i].m_lUID);
        return visits;
    }
};

TEST_F(VisitsTest, VisitsComeOldestFirstAndBlankUsersShowAsBlanks)
{
    Exec(TableFile("VISIT"), "INSERT INTO VISIT VALUES (1, '1998-06-01', 3), (1, '1998-03-15', NULL)");
    auto patient = Patient(1);
    // A blank operator reads as four space characters: 0x20202020 is 538976288. Dates lose their
    // dashes on the way out. The visit of 19990105 comes from the fixture's own data.
    EXPECT_EQ(Visits(patient.Get()), (std::vector<std::pair<std::string, LONG>>{
                                         {"19980315", 538976288}, {"19980601", 3}, {"19990105", 2}}));
}

TEST_F(VisitsTest, TooManyVisitsToCountFail)
{
    // The numbers 0 to 32767 make 32768 visits, one more than a SHORT can count. They lie on
    // different days, the last in 1989.
    Exec(TableFile("VISIT"), "WITH RECURSIVE d(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM d WHERE n < 32767)"
                             " INSERT INTO VISIT SELECT 4, date('1900-01-01', '+' || n || ' days'), 2 FROM d");
    tagVISIT* list = nullptr;
    SHORT count = 0;
    EXPECT_EQ(gateway->GetVisits(4, &list, &count), S_FALSE);
    EXPECT_EQ(list, nullptr);
}

TEST_F(VisitsTest, AddingRemovingAndStoringVisits)
{
    Exec(TableFile("VISIT"), "DELETE FROM VISIT; INSERT INTO VISIT VALUES (1, '1998-01-01', 2), (1, '1998-03-15', 2),"
                             " (1, '1998-06-01', 2)");
    auto patient = Patient(1);
    Visits(patient.Get());
    tagVISIT added{"19980315", 9};
    tagVISIT* p = &added;
    ASSERT_EQ(patient->AddVisit(&p, FALSE), S_OK);
    // The new visit goes before the one already held for that day: index 1 is operator 9, and the
    // older entry moves to index 2.
    EXPECT_EQ(Visits(patient.Get())[1], (std::pair<std::string, LONG>{"19980315", 9}));

    tagVISIT unknown{"19970101", 2};
    p = &unknown;
    // Removing a date that is not in the list succeeds and changes nothing, so four visits remain.
    ASSERT_EQ(patient->RemoveVisit(&p), S_OK);
    EXPECT_EQ(Visits(patient.Get()).size(), 4u);

    // Stored into patient 2: the visit of 19980601 it has already is counted, the others written.
    Exec(TableFile("VISIT"), "INSERT INTO VISIT VALUES (2, '1998-06-01', 2)");
    auto target = Patient(2);
    auto source = Create<IPatient>("LorantPro.Patient");
    source->SetID(1, gateway.Get());
    // The visits must be loaded while the ID is still 1. The list outlives the change to ID 2, and
    // so patient 1's three visits are what gets stored. The visit added above is not among them,
    // as it was held only in memory.
    Visits(source.Get());
    source->SetID(2, gateway.Get());
    INT duplicates = 0, noSaves = 0;
    ASSERT_EQ(source->StoreVisits(target.Get(), nullptr, &duplicates, &noSaves), S_OK);
    EXPECT_EQ(duplicates, 1);
    EXPECT_EQ(noSaves, 0);
    EXPECT_EQ(Value(TableFile("VISIT"), "SELECT COUNT(*) FROM VISIT WHERE ID = 2"), "3");
}

TEST_F(VisitsTest, PreMealReadingsAreMarkedOncePerMealAndDay)
{
    Exec(TableFile("LOGBOOK"), "INSERT INTO LOGBOOK (ID, Dat, Tim, BG, MT, Flags) VALUES"
                               " (5, '1999-05-01', '06:30:00', 120, 0, 0), (5, '1999-05-01', '07:00:00', 130, 0, 0),"
                               " (5, '1999-05-01', '11:30:00', 140, 0, 0)");
    // Patient 5 gets the meal windows of patient 1: before breakfast 05:00 to 08:59, before lunch
    // 11:00 to 12:59.
    Exec(TableFile("MEALCLAS", true), "INSERT INTO MEALCLAS SELECT 5, MealFlag, BBFrom, BBTo, ABFrom, ABTo, BLFrom,"
                                      " BLTo, ALFrom, ALTo, BDFrom, BDTo, ADFrom, ADTo, SleepFrom, SleepTo, NightFrom,"
                                      " NightTo FROM MEALCLAS WHERE ID = 1");
    auto patient = Patient(5);
    ILogbook* raw = nullptr;
    ASSERT_EQ(patient->GetLogbook(&raw, nullptr, nullptr, 1, 0), S_OK);
    ComPtr<ILogbook> logbook;
    // Attach takes over the reference that GetLogbook returned without adding one, so it is
    // released once.
    logbook.Attach(raw);
    auto marks = [&] {
        std::vector<int> mt;
        for (INT i = 0; i < 3; ++i) {
            tagLOGBOOKENTRYX* e = nullptr;
            logbook->GetAtUnselected(i, &e);
            mt.push_back(e->m_sMT);
        }
        return mt;
    };
    ASSERT_EQ(patient->SetBMM(TRUE), S_OK);
    // 06:30 and 07:00 both fall before breakfast and only the earlier is marked; 11:30 is the
    // first before lunch.
    EXPECT_EQ(marks(), (std::vector<int>{1, 0, 1}));
    LONG marked = 0;
    patient->GetBMM(&marked);
    EXPECT_EQ(marked, 1);
    ASSERT_EQ(patient->SetBMM(FALSE), S_OK);
    EXPECT_EQ(marks(), (std::vector<int>{0, 0, 0}));
}

} // namespace
} // namespace legacy::testing
