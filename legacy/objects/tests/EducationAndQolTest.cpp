// Education sessions (table EDUCATN) and quality-of-life questionnaires
// (table QOL) through the gateway and their objects.
#include <cstring>

#include "LegacyServerFixture.h"
#include "platform/com/Activation.h"

namespace legacy::testing {
namespace {

using namespace JXCOMOBJLib;
using platform::com::ComPtr;

// Reads, lists, changes and stores one patient's education sessions and questionnaires, with the
// rows put in and checked through SQL. Both objects need a gateway and a patient, set by SetID
// alone or by Init, which also loads. They differ in how an entry is chosen: sessions are changed
// by an index into the list asked for last, while the questionnaire object keeps a current entry
// that a date search or an insert sets. Store writes what the patient lacks and counts the rest as
// duplicates.
constexpr LONG kPatient = 5;

// The remaining fields are zeroed, so the organizer and duration pointers are null. An empty start
// date ends up as NULL in the table.
tagEDUCATN Session(const char* date, const char* start, ULONG type)
{
    tagEDUCATN e{};
    e.m_lID = kPatient;
    std::strcpy(e.m_szDate, date);
    std::strcpy(e.m_szStartDate, start);
    e.m_dwEduType = type;
    return e;
}

// The pregnancy date is left empty, which the table holds as NULL.
tagQOL Questionnaire(const char* date, ULONG activity)
{
    tagQOL q{};
    q.m_lID = kPatient;
    std::strcpy(q.m_szDate, date);
    q.m_dwActivity = activity;
    return q;
}

class EducationAndQolTest : public LegacyServerFixture {
protected:
    ComPtr<IPatient> Patient() { return PatientObject(kPatient); }
    // Gives the object its gateway and patient but loads nothing, so it holds what a test reads or
    // adds and no more.
    template <class I>
    ComPtr<I> Bound(const char* progId, IPatient* patient)
    {
        auto object = Create<I>(progId);
        object->SetID(gateway.Get(), patient);
        return object;
    }
    // Replaces a missing pregnancy date by the word NULL; otherwise the joined line would itself
    // be NULL and the row could not be compared.
    std::vector<std::string> QolRows()
    {
        return FirstColumn(TableFile("QOL"), "SELECT Dat || ' ' || Activity || ' ' || IFNULL(PregnancyDate, 'NULL') "
                                             "FROM QOL WHERE ID = 5 ORDER BY Dat");
    }
    static std::vector<std::string> Dates(tagEDUCATN** list, INT count)
    {
        std::vector<std::string> dates;
        for (INT i = 0; i < count; ++i) dates.push_back(list[i]->m_szDate);
        return dates;
    }
};

TEST_F(EducationAndQolTest, SessionsAreReadForAWindowAndListedByVisitPeriod)
{
    Exec(TableFile("EDUCATN"), "INSERT INTO EDUCATN (ID, Dat, Start, Type, Organizer) VALUES"
                               " (5, '1999-01-10', '1999-01-01', 1, 'O''Brien'), (5, '1999-02-10', NULL, 2, NULL),"
                               " (5, '1999-03-10', '1999-03-01', 1, NULL)");
    Exec(TableFile("VISIT"), "INSERT INTO VISIT (ID, Dat, UID) VALUES (5, '1999-02-01', 2), (5, '1999-03-01', 2)");
    auto patient = Patient();
    // A null on either side turns the date filter off, so 19990228 has no effect in the second
    // case. An empty string frees one side only, and the same end date then leaves out the March
    // session.
    const struct {
        const char* name;
        const char* from;
        const char* to;
        std::vector<std::string> dates;
    } windows[] = {{"both bounds", "19990201", "19990228", {"19990210"}},
                   {"one null bound: all dates", nullptr, "19990228", {"19990110", "19990210", "19990310"}},
                   {"an empty bound leaves its side open", "", "19990228", {"19990110", "19990210"}},
                   {"no rows", "20000101", "20001231", {}}};
    for (const auto& w : windows) {
        // A new object for each window, as sessions left from the one before would mix with the
        // result.
        auto sessions = Bound<IEducation>("LorantPro.Education", patient.Get());
        ASSERT_EQ(gateway->GetEducation(sessions.Get(), const_cast<char*>(w.from), const_cast<char*>(w.to)), S_OK) << w.name;
        tagEDUCATN** list = nullptr;
        INT count = -1;
        ASSERT_EQ(sessions->GetListByDate(const_cast<char*>(""), &list, &count), S_OK);
        EXPECT_EQ(Dates(list, count), w.dates) << w.name;
    }

    auto sessions = Create<IEducation>("LorantPro.Education");
    ASSERT_EQ(sessions->Init(gateway.Get(), patient.Get()), S_OK);
    tagEDUCATN* first = nullptr;
    sessions->GetAt(0, &first);
    ASSERT_NE(first->m_pszOrganizer, nullptr);
    EXPECT_STREQ(first->m_pszOrganizer, "O'Brien");
    // The insert names no duration, and a blank column arrives as a null pointer, not as an empty
    // text.
    EXPECT_EQ(first->m_pszDuration, nullptr);
    // The periods are bounded by the visits on 1 February and 1 March, not by the given day:
    // 19990201 returns the session of 10 February because the next visit is in March.
    const struct {
        const char* date;
        std::vector<std::string> dates;
    } periods[] = {{"", {"19990110", "19990210", "19990310"}},
                   {"19990101", {"19990110"}},           // before every entry: up to the next visit
                   {"19990201", {"19990210"}},           // one visit to the next
                   {"19990305", {"19990310"}}};          // after the last visit: open-ended
    for (const auto& p : periods) {
        tagEDUCATN** list = nullptr;
        INT count = -1;
        ASSERT_EQ(sessions->GetListByDate(const_cast<char*>(p.date), &list, &count), S_OK) << p.date;
        EXPECT_EQ(Dates(list, count), p.dates) << p.date;
    }
    EXPECT_EQ(sessions->DeleteAt(1), S_FALSE); // the list holds one entry
    EXPECT_EQ(sessions->UpdateEntry(1), S_FALSE);
    // The list left by the last period holds the March session, so index 0 deletes that one and
    // not the first of the object. The January session is still there for the check below.
    ASSERT_EQ(sessions->DeleteAt(0), S_OK);
    EXPECT_EQ(Value(TableFile("EDUCATN"), "SELECT COUNT(*) FROM EDUCATN WHERE ID = 5"), "2");

    // A repeat is the same date and type, whatever the start date.
    auto repeat = Session("19990110", "19980101", 1);
    LONG exists = -1;
    sessions->CheckForDuplicate(&repeat, &exists);
    EXPECT_EQ(exists, 1);
    repeat.m_dwEduType = 3;
    sessions->CheckForDuplicate(&repeat, &exists);
    EXPECT_EQ(exists, 0);
}

TEST_F(EducationAndQolTest, TextsLongerThanTheirColumnsAreRefused)
{
    auto patient = Patient();
    auto sessions = Bound<IEducation>("LorantPro.Education", patient.Get());
    auto entry = Session("19990110", "19990101", 1);
    // The entry only points at this string, so it has to live until the insert has returned. With
    // 21 characters the text is refused as a whole, not shortened, and no row is written.
    const std::string duration(21, 'd');
    entry.m_pszDuration = const_cast<char*>(duration.c_str());
    INT position = -1;
    EXPECT_EQ(sessions->InsertEntry(&entry, &position, TRUE), S_FALSE);
    EXPECT_EQ(Value(TableFile("EDUCATN"), "SELECT COUNT(*) FROM EDUCATN WHERE ID = 5"), "0");
}

// The held dates are 1 January, 1 March and 1 March again. A day with entries gives the first of
// that day, here index 1; any other day gives the last entry before it, so 1 April gives index 2.
// A day before all entries gives S_OK with index -1 and a null pointer.
TEST_F(EducationAndQolTest, TheCurrentQuestionnaireIsFoundByDate)
{
    Exec(TableFile("QOL"), "INSERT INTO QOL (ID, Dat, Activity, PregnancyDate) VALUES (5, '1999-01-01', 1, NULL),"
                           " (5, '1999-03-01', 2, '1998-10-01')");
    auto patient = Patient();
    auto answers = Create<IQol>("LorantPro.Qol");
    ASSERT_EQ(answers->Init(gateway.Get(), patient.Get()), S_OK);
    auto second = Questionnaire("19990301", 3); // a second one of that date, held only
    answers->Add(&second, 1);
    const struct {
        const char* date;
        INT index;
        ULONG activity;
    } lookups[] = {{"19981231", -1, 0}, {"19990201", 0, 1}, {"19990301", 1, 2}, {"19990401", 2, 3}};
    for (const auto& l : lookups) {
        tagQOL* found = nullptr;
        // 99 is none of the expected indexes, so an index that was not set would show.
        INT index = 99;
        ASSERT_EQ(answers->GetEntryByDate(const_cast<char*>(l.date), &found, &index), S_OK);
        EXPECT_EQ(index, l.index) << l.date;
        if (l.index >= 0) EXPECT_EQ(found->m_dwActivity, l.activity) << l.date;
        else EXPECT_EQ(found, nullptr) << l.date;
    }
    tagQOL* first = nullptr;
    answers->GetAt(0, &first);
    // A NULL pregnancy date is read as an empty text, because the record holds an array and not a
    // pointer.
    EXPECT_STREQ(first->m_szPregnancyDate, "");

    // The current entry is the one found: an update writes it, a blank
    // pregnancy date stays blank.
    tagQOL* found = nullptr;
    INT index = -1;
    // UpdateEntry takes no index, so this search decides which questionnaire is written.
    answers->GetEntryByDate(const_cast<char*>("19990201"), &found, &index);
    found->m_dwActivity = 7;
    ASSERT_EQ(answers->UpdateEntry(), S_OK);
    EXPECT_EQ(QolRows()[0], "1999-01-01 7 NULL");

    auto inserted = Questionnaire("19990501", 9);
    INT position = -1;
    ASSERT_EQ(answers->InsertEntry(&inserted, &position, TRUE), S_OK);
    // Three are held, counting the one added without a row, so the new last one gets index 3. The
    // insert also makes it the current entry.
    EXPECT_EQ(position, 3);
    ASSERT_EQ(answers->DeleteEntry(), S_OK); // the inserted one
    EXPECT_EQ(answers->DeleteEntry(), S_FALSE); // no current entry any more
    // The two rows from the start remain: the inserted one was deleted, and the added one was
    // never written.
    EXPECT_EQ(QolRows().size(), 2u);
}

TEST_F(EducationAndQolTest, StoreWritesOnlyWhatComesBeforeThePatientsFirst)
{
    Exec(TableFile("QOL"), "INSERT INTO QOL (ID, Dat, Activity) VALUES (5, '1999-03-01', 1)");
    Exec(TableFile("EDUCATN"), "INSERT INTO EDUCATN (ID, Dat, Start, Type) VALUES (5, '1999-03-01', '1999-02-01', 1)");
    auto patient = Patient();
    auto answers = Bound<IQol>("LorantPro.Qol", patient.Get());
    // The patient's first questionnaire is from 1 March. The January one lies before it and is
    // written; the April one lies after it and is counted as a duplicate, although no row has its
    // date.
    tagQOL questionnaires[] = {Questionnaire("19990101", 4), Questionnaire("19990401", 5)};
    answers->Add(questionnaires, 2);
    LONG dupls = -1, noSaves = -1;
    ASSERT_EQ(answers->Store(patient.Get(), nullptr, &dupls, &noSaves), S_OK);
    EXPECT_EQ(dupls, 1);
    EXPECT_EQ(noSaves, 0);
    EXPECT_EQ(QolRows(), (std::vector<std::string>{"1999-01-01 4 NULL", "1999-03-01 1 NULL"}));

    auto sessions = Bound<IEducation>("LorantPro.Education", patient.Get());
    // Both sessions fall on the day of the patient's own. Type 1 repeats it despite the other
    // start date and is dropped; type 2 is new and is written.
    tagEDUCATN entries[] = {Session("19990301", "19990101", 1), Session("19990301", "", 2)};
    sessions->Add(entries, 2);
    ASSERT_EQ(sessions->Store(patient.Get(), nullptr, &dupls, &noSaves), S_OK);
    // The counter still held 1 from the questionnaires; a running total would now read 2.
    EXPECT_EQ(dupls, 1);
    EXPECT_EQ(FirstColumn(TableFile("EDUCATN"), "SELECT Type || ' ' || IFNULL(Start, 'NULL') FROM EDUCATN WHERE ID = 5 ORDER BY Type"),
              (std::vector<std::string>{"1 1999-02-01", "2 NULL"}));
}

} // namespace
} // namespace legacy::testing
