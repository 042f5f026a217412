// A patient's notes: the table through the gateway and the Note object.
#include <cstring>

#include "LegacyServerFixture.h"

namespace legacy::testing {
namespace {

using namespace JXCOMOBJLib;
using platform::com::ComPtr;

// The text is given in Windows-1252, one byte per letter, as the hex escapes in the tests show.
// Date and time may be blank, which the last test uses as a moment of its own.
tagNOTE Note(LONG id, const char* date, const char* time, const char* text)
{
    tagNOTE n{};
    n.m_lID = id;
    std::strcpy(n.m_szDate, date);
    std::strcpy(n.m_szTime, time);
    std::strcpy(n.m_szText, text);
    return n;
}

class NotesTest : public LegacyServerFixture {};

TEST_F(NotesTest, RegisteredWithoutThreadingModel)
{
    CLSID clsid{};
    ASSERT_EQ(platform::com::ClsidFromProgId("LorantPro.Note", clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_Note);
    std::string value;
    // The value must be absent, so any result but success is right. COM then creates the object in
    // the process's main single-threaded apartment.
    EXPECT_NE(platform::registry::RegGetString(HKEY_CLASSES_ROOT,
                                               "CLSID\\" + platform::com::GuidToString(CLSID_Note) + "\\InprocServer32",
                                               "ThreadingModel", value),
              ERROR_SUCCESS);
}

TEST_F(NotesTest, TextsKeepTheirLettersAndQuotes)
{
    // The literal is split so that the e is not read as part of the hex escape. Umlauts and
    // apostrophe together test both the change of character set and the quoting in SQL.
    auto note = Note(3, "19990601", "101500", "Gr\xFC\xDF" "e an O'Brien");
    ASSERT_EQ(gateway->InsertNoteEntry(&note), S_OK);
    EXPECT_EQ(Value(TableFile("NOTE"), "SELECT Text FROM NOTE WHERE ID = 3 AND Dat = '1999-06-01'"),
              "Grüße an O'Brien");
    auto notes = Create<INote>("LorantPro.Note");
    ASSERT_EQ(notes->Init(3, gateway.Get()), S_OK);
    INT index = -1;
    notes->GetNoteIndex(&index, &note);
    // Stops the test if the note was not found, since GetAt takes a negative index as a position
    // in the whole list and would hand back some other note.
    ASSERT_GE(index, 0);
    tagNOTE* back = nullptr;
    notes->GetAt(index, &back);
    EXPECT_STREQ(back->m_szText, note.m_szText);

    std::strcpy(note.m_szText, "ge\xE4ndert");
    // The row is found by patient, date and time; the text cannot help, as it is the part that has
    // just changed.
    ASSERT_EQ(notes->StoreEntry(-1, &note), S_OK);
    EXPECT_EQ(Value(TableFile("NOTE"), "SELECT Text FROM NOTE WHERE ID = 3 AND Dat = '1999-06-01'"), "geändert");
    auto stranger = Note(3, "19990602", "101500", "x");
    // Storing updates an existing row and does not insert one: patient 3 has no note on
    // 1999-06-02, so the answer is S_FALSE.
    EXPECT_EQ(gateway->StoreNoteEntry(&stranger), S_FALSE);
}

TEST_F(NotesTest, SelectionByTimeAcrossMidnightAndNegativeIndexes)
{
    auto notes = Create<INote>("LorantPro.Note");
    tagNOTE held[] = {Note(1, "19990101", "050000", "early"), Note(1, "19990101", "120000", "noon"),
                      Note(1, "19990101", "230000", "late")};
    notes->Add(held, 3);
    auto selection = Create<ISelection>("LorantPro.Selection");
    tagTIMEINFO* time = nullptr;
    selection->GetTimeInfo(&time);
    // A start later than the end means a span across midnight: 22:00 to 06:00 takes in 23:00 and
    // 05:00 and leaves out noon.
    std::strcpy(time->m_szTimeFrom, "220000");
    std::strcpy(time->m_szTimeTo, "060000");
    ASSERT_EQ(notes->UseSelection(selection.Get()), S_OK);
    INT count = 0, all = 0;
    notes->GetCount(&count, &all);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(all, 3);
    tagNOTE* note = nullptr;
    // Index 1 counts within the selection of two notes, where "late" comes second; in the whole
    // list it stands at 2.
    notes->GetAt(1, &note);
    EXPECT_STREQ(note->m_szText, "late");
    notes->GetAt(-1, &note);
    EXPECT_STREQ(note->m_szText, "noon"); // -i: note i of the whole list
    notes->GetAt(-2, &note);
    EXPECT_STREQ(note->m_szText, "late");

    auto same = Note(1, "19990101", "120000", "second");
    INT at = -1;
    // FALSE keeps the note out of the table; this list was never given a gateway. The position
    // returned counts through the whole list, not through the active selection.
    ASSERT_EQ(notes->InsertEntry(&at, &same, FALSE), S_OK);
    EXPECT_EQ(at, 2); // after the held note of the same moment
}

TEST_F(NotesTest, StoringSkipsNotesTheTargetHas)
{
    // Patient 1 has a note of 1999-01-05 09:00 in the table.
    auto patient = Create<IPatient>("LorantPro.Patient");
    patient->SetID(1, gateway.Get());
    auto notes = Create<INote>("LorantPro.Note");
    notes->SetID(1, gateway.Get());
    // The first note shares only its moment with the stored one, not the text. It still counts as
    // a duplicate, and the stored text remains.
    tagNOTE held[] = {Note(1, "19990105", "090000", "other text"), Note(1, "19990106", "090000", "new")};
    notes->Add(held, 2);
    LONG dupls = -1, noSaves = -1;
    ASSERT_EQ(notes->Store(patient.Get(), nullptr, &dupls, &noSaves), S_OK);
    EXPECT_EQ(dupls, 1);
    EXPECT_EQ(noSaves, 0);
    EXPECT_EQ(Rows(TableFile("NOTE"), "SELECT Dat, Text FROM NOTE WHERE ID = 1 ORDER BY Dat"),
              (std::vector<std::vector<std::string>>{{"1999-01-05", "Grüße an Jürgen"}, {"1999-01-06", "new"}}));
    // The duplicate has also left the list that was stored, which now holds just the note that was
    // written.
    INT count = 0;
    notes->GetCount(&count, nullptr);
    EXPECT_EQ(count, 1);
}

// A note of a moment the patient already has is refused with a failure, by
// the gateway and by the list, whether the moment is blank or a date and
// time; the table and the list keep the first note only.
TEST_F(NotesTest, ANoteOfAMomentAlreadyStoredIsRefusedAsAFailure)
{
    // Each case has a patient of its own, so the notes of one cannot disturb the other and the
    // table needs no clearing in between.
    const struct Case {
        const char* name;
        LONG id;
        const char* date;
        const char* time;
    } cases[] = {
        {"blank date and time", 7, "", ""},
        {"a date and time", 8, "19990601", "101500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = Note(c.id, c.date, c.time, "first");
        ASSERT_EQ(gateway->InsertNoteEntry(&first), S_OK);
        auto again = Note(c.id, c.date, c.time, "again");
        // FAILED is true only for error codes. S_FALSE, which other calls use for "nothing done",
        // would count as success here and not pass.
        EXPECT_TRUE(FAILED(gateway->InsertNoteEntry(&again)));
        auto notes = Create<INote>("LorantPro.Note");
        ASSERT_EQ(notes->Init(c.id, gateway.Get()), S_OK);
        INT at = -1;
        // The list has already loaded the first note through Init. The refusal must leave it
        // untouched as well, which the count of 1 and the single row confirm.
        EXPECT_TRUE(FAILED(notes->InsertEntry(&at, &again, TRUE)));
        INT count = 0;
        notes->GetCount(&count, nullptr);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(Rows(TableFile("NOTE"), "SELECT Text FROM NOTE WHERE ID = " + std::to_string(c.id)),
                  (std::vector<std::vector<std::string>>{{"first"}}));
    }
}

} // namespace
} // namespace legacy::testing
