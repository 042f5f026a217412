// Measurements: the MEASURE table through the gateway and the measurement
// list with its units, duplicate checks and merge.
#include <cstring>

#include "LegacyServerFixture.h"
#include "platform/com/Activation.h"

namespace legacy::testing {
namespace {

using namespace JXCOMOBJLib;
using platform::com::ComPtr;

// Stored and TableRows write this patient as a literal 5 in their SQL, so the two have to change
// together.
constexpr LONG kPatient = 5;

// Dates and times are passed without separators, as in "19990601" and "080000". Without a comment
// the pointer stays null, which is not the same as an empty text: the table then shows NULL.
tagMEASENTRY Meas(ULONG kind, const char* date, const char* time, float value, const char* comment = nullptr)
{
    tagMEASENTRY e{};
    e.m_lID = kPatient;
    e.m_dwMID = kind;
    std::strcpy(e.m_szDate, date);
    std::strcpy(e.m_szTime, time);
    e.m_fValue = value;
    if (comment) {
        // The text comes from the COM task allocator, the usual one for strings that cross an
        // interface, and must be released with CoTaskMemFree, not with delete or free. The extra
        // byte is for the terminator.
        e.m_pszComment = static_cast<char*>(::CoTaskMemAlloc(std::strlen(comment) + 1));
        std::strcpy(e.m_pszComment, comment);
    }
    return e;
}

class MeasureTest : public LegacyServerFixture {
protected:
    // Expects at least one tuple, since VALUES with nothing behind it is a syntax error; callers
    // without rows have to skip the call. The Comment column is not filled and stays NULL.
    void Stored(const std::string& tuples)
    {
        Exec(TableFile("MEASURE"), "INSERT INTO MEASURE (ID, MID, Dat, Tim, Val) SELECT 5, * FROM (VALUES " + tuples + ")");
    }
    std::vector<std::string> TableRows()
    {
        std::vector<std::string> result;
        // A NULL comment would make the whole joined string NULL, so it is shown as "-". Rows come
        // sorted by kind first, then by date and time.
        for (const auto& row : Rows(TableFile("MEASURE"), "SELECT MID || ' ' || Dat || ' ' || Tim || ' ' || Val || ' ' || "
                                                          "IFNULL(Comment, '-') FROM MEASURE WHERE ID = 5 ORDER BY MID, Dat, Tim"))
            result.push_back(row[0]);
        return result;
    }
    // Gives an empty list that knows its patient and gateway. Nothing is read from the table;
    // tests that want the stored rows create the object themselves and call Init.
    ComPtr<IMeasure> List()
    {
        auto list = Create<IMeasure>("LorantPro.Measure");
        list->SetID(kPatient, gateway.Get());
        return list;
    }
    static std::vector<std::string> Keys(IMeasure* list)
    {
        std::vector<std::string> keys;
        INT n = 0;
        list->GetCount(&n, nullptr, 0);
        for (INT i = 0; i < n; ++i) {
            tagMEASENTRY* e = nullptr;
            list->GetAt(i, &e);
            keys.push_back(std::to_string(e->m_dwMID) + " " + e->m_szDate + " " + e->m_szTime);
        }
        return keys;
    }
};

// The later window is read first and the earlier one afterwards, so the second read has to put 250
// entries in front of the one already held. Each value equals its expected index, which makes a
// misplaced entry show up at once.
TEST_F(MeasureTest, AWindowReadInFrontKeepsTheTableOrder)
{
    std::string tuples;
    // The 250 days run from 1998-01-01 to 1998-09-07, all inside the window of 1998 read below.
    for (int i = 0; i < 250; ++i)
        tuples += (i ? ", " : "") + std::string("(1001, date('1998-01-01', '+") + std::to_string(i) +
                  " days'), '08:00:00', " + std::to_string(i) + ")";
    Stored(tuples + ", (1001, '1999-06-01', '08:00:00', 999)");
    auto list = List();
    ASSERT_EQ(gateway->GetMeasure(list.Get(), const_cast<char*>("19990601"), const_cast<char*>("19990630"), 0), S_OK);
    // The last argument is 1 here and 0 in the first read: this window belongs in front of the
    // entries already held.
    ASSERT_EQ(gateway->GetMeasure(list.Get(), const_cast<char*>("19980101"), const_cast<char*>("19981231"), 1), S_OK);
    INT n = 0;
    list->GetCount(&n, nullptr, 0);
    ASSERT_EQ(n, 251);
    // Samples both ends and the middle. 249 and 250 are the seam between the two windows, where
    // the value jumps from 249 to 999.
    for (INT i : {0, 100, 249, 250}) {
        tagMEASENTRY* e = nullptr;
        list->GetAt(i, &e);
        EXPECT_FLOAT_EQ(e->m_fValue, i < 250 ? static_cast<float>(i) : 999.0f) << i;
    }
}

TEST_F(MeasureTest, CommentsTravelBothWays)
{
    auto list = List();
    // The literal is split before the last e because a hex escape takes in every hex digit that
    // follows, and "\xDFe" would be read as one character. The apostrophes test that quotes
    // survive the way into SQL.
    auto entry = Meas(1001, "19990601", "080000", 5, "O'Brien's Gr\xFC\xDF" "e"); // Windows-1252
    ASSERT_EQ(list->InsertEntry(&entry, TRUE), S_OK);
    auto bare = Meas(1001, "19990601", "090000", 6);
    ASSERT_EQ(list->InsertEntry(&bare, TRUE), S_OK);
    EXPECT_EQ(TableRows(), (std::vector<std::string>{"1001 1999-06-01 08:00:00 5.0 O'Brien's Grüße",
                                                     "1001 1999-06-01 09:00:00 6.0 -"}));
    // A second object, so that the comments must come from the table and not from the list that
    // wrote them.
    auto read = Create<IMeasure>("LorantPro.Measure");
    ASSERT_EQ(read->Init(kPatient, gateway.Get()), S_OK);
    tagMEASENTRY* first = nullptr;
    tagMEASENTRY* second = nullptr;
    read->GetAt(0, &first);
    read->GetAt(1, &second);
    ASSERT_NE(first->m_pszComment, nullptr);
    EXPECT_STREQ(first->m_pszComment, "O'Brien's Gr\xFC\xDF" "e");
    EXPECT_EQ(second->m_pszComment, nullptr);
    // Loaded once: a second Init reads nothing more.
    read->Init(-7, gateway.Get());
    INT n = 0;
    read->GetCount(&n, nullptr, 0);
    EXPECT_EQ(n, 2);
}

// A kind's default index picks both its factor and its format. Glucose uses index 1 with factor
// 18.02 and "99.9", weight index 0 with factor 1 and "999", and the third kind has texts instead
// of numbers.
TEST_F(MeasureTest, UnitsConvertAndFormat)
{
    auto units = Create<IUnits>("LorantPro.Units");
    tagUNITRANGEENTRY glucose{};
    glucose.m_dwMID = 1001;
    glucose.m_fFactor[0] = 1;
    glucose.m_fFactor[1] = 18.02f;
    glucose.m_sDefault = 1;
    std::strcpy(glucose.m_szFormat[0], "999");
    std::strcpy(glucose.m_szFormat[1], "99.9");
    tagUNITRANGEENTRY weight = glucose;
    weight.m_dwMID = 1002;
    weight.m_sDefault = 0;
    tagUNITRANGEENTRY answer{};
    answer.m_dwMID = 1003;
    // For a kind marked this way the value selects one of the texts. 2.9 gives text 2, so the
    // fraction is cut off, not rounded.
    answer.m_bQualKz = 1;
    std::strcpy(answer.m_szQual[2], "positive");
    tagUNITRANGEENTRY all[] = {glucose, weight, answer};
    units->Add(all, 3);
    auto list = List();
    float out = 0;
    // Without units the conversion fails softly: S_FALSE and -1 in the output, the same answer a
    // kind without a unit entry gets later.
    EXPECT_EQ(list->ConvertMeas(10, &out, TRUE, 1001), S_FALSE); // no units yet
    EXPECT_FLOAT_EQ(out, -1);
    list->SetUnits(units.Get());

    // From the standard unit the value is multiplied, 10 * 18.02 = 180.2; the other way it is
    // divided, 10 / 18.02 = 0.5549. An input of -1 means no value and passes through unchanged
    // with S_OK, so -1 in the output alone does not tell a failure.
    const struct {
        float in;
        LONG fromStandard;
        ULONG kind;
        HRESULT result;
        float out;
    } conversions[] = {{10, TRUE, 1001, S_OK, 180.2f}, {10, FALSE, 1001, S_OK, 0.5549390f},
                       {10, TRUE, 1002, S_OK, 10},     {-1, TRUE, 1001, S_OK, -1},
                       {10, TRUE, 4711, S_FALSE, -1}};
    for (const auto& c : conversions) {
        out = 0;
        EXPECT_EQ(list->ConvertMeas(c.in, &out, c.fromStandard, c.kind), c.result) << c.in << " " << c.kind;
        EXPECT_NEAR(out, c.out, 0.0005f) << c.in << " " << c.kind;
    }
    // Formatting rounds to the decimals of the pattern and pads to its width but does not convert:
    // 6.66 becomes "6.7" with "99.9" and "  7" with "999". A value of -1 gives an empty text.
    const struct {
        float in;
        ULONG kind;
        const char* text;
    } formats[] = {{6.66f, 1001, "6.7"}, {6.66f, 1002, "  7"}, {2.9f, 1003, "positive"}, {-1, 1001, ""}};
    for (const auto& f : formats) {
        // Starts with a letter in it, so that the empty text expected for -1 has to be written by
        // the call.
        char text[32] = "x";
        EXPECT_EQ(list->FormatMeas(f.in, text, f.kind), S_OK) << f.in;
        EXPECT_STREQ(text, f.text) << f.in;
    }
}

TEST_F(MeasureTest, FreeSecondsAndRepeatsOfAMinute)
{
    auto list = List();
    tagMEASENTRY held[] = {Meas(1001, "19990601", "080000", 5), Meas(1001, "19990601", "080001", 6)};
    list->Add(held, 2);
    // 7 differs from both held values, so it is no repeat, and with seconds 00 and 01 taken the
    // entry moves to 080002.
    auto entry = Meas(1001, "19990601", "080000", 7);
    LONG dupl = -1;
    ASSERT_EQ(list->CheckForDuplicate(&entry, &dupl), S_OK);
    EXPECT_EQ(dupl, 0);
    EXPECT_STREQ(entry.m_szTime, "080002");
    // 6 is held at 080001, not at the time given. The whole minute is searched for an equal value,
    // and the entry takes over the time of the one it repeats.
    auto repeat = Meas(1001, "19990601", "080000", 6);
    ASSERT_EQ(list->CheckForDuplicate(&repeat, &dupl), S_OK);
    EXPECT_EQ(dupl, 1);
    EXPECT_STREQ(repeat.m_szTime, "080001");

    auto full = List();
    for (int s = 0; s < 60; ++s) {
        // Six digits and the terminator fill the buffer exactly.
        char time[7];
        std::snprintf(time, sizeof time, "0800%02d", s);
        auto e = Meas(1001, "19990601", time, static_cast<float>(s));
        full->Add(&e, 1);
    }
    // 100 is not among the held values 0 to 59, so the entry is no repeat and the sixty taken
    // seconds are what stops it. S_FALSE with dupl 0 tells this apart from a duplicate, and the
    // time stays as it was.
    auto sixtyFirst = Meas(1001, "19990601", "080000", 100);
    EXPECT_EQ(full->CheckForDuplicate(&sixtyFirst, &dupl), S_FALSE);
    EXPECT_EQ(dupl, 0);
    EXPECT_STREQ(sixtyFirst.m_szTime, "080000");
}

// Entries are compared within one kind, so an equal value of another kind is no repeat. Kind 1013
// keeps one entry a day: the 2 of 18:00 gives way to the stored 1 of 07:00. Kind 1015 keeps equal
// values of a minute by moving the second one to 08:00:01, whereas kind 1014 drops such a repeat
// even when it brings a comment.
TEST_F(MeasureTest, StoreMergesByKindDayAndMinute)
{
    const struct {
        const char* name;
        std::string stored;
        std::vector<tagMEASENTRY> fresh;
        std::vector<std::string> rows;
        LONG dupls;
    } cases[] = {
        {"two values of one new minute", "",
         {Meas(1001, "19990601", "080000", 5), Meas(1001, "19990601", "080000", 6)},
         {"1001 1999-06-01 08:00:00 5.0 -", "1001 1999-06-01 08:00:01 6.0 -"}, 0},
        {"an equal stored value", "(1001, '1999-06-01', '08:00:00', 5)", {Meas(1001, "19990601", "080000", 5)},
         {"1001 1999-06-01 08:00:00 5.0 -"}, 1},
        {"the same value of another kind", "(1002, '1999-06-01', '08:00:00', 5)", {Meas(1001, "19990601", "080000", 5)},
         {"1001 1999-06-01 08:00:00 5.0 -", "1002 1999-06-01 08:00:00 5.0 -"}, 0},
        {"kind 1013 once a day", "(1013, '1999-06-01', '07:00:00', 1)", {Meas(1013, "19990601", "180000", 2)},
         {"1013 1999-06-01 07:00:00 1.0 -"}, 1},
        {"kind 1015 repeats within a minute", "",
         {Meas(1015, "19990601", "080000", 5), Meas(1015, "19990601", "080000", 5)},
         {"1015 1999-06-01 08:00:00 5.0 -", "1015 1999-06-01 08:00:01 5.0 -"}, 0},
        {"repeats of another kind within a minute", "",
         {Meas(1014, "19990601", "080000", 5), Meas(1014, "19990601", "080000", 5, "dropped")},
         {"1014 1999-06-01 08:00:00 5.0 -"}, 1},
    };
    for (const auto& c : cases) {
        // Clears the rows of all patients, not just those of patient 5, so each case sees only
        // what it stores itself.
        Exec(TableFile("MEASURE"), "DELETE FROM MEASURE");
        if (!c.stored.empty()) Stored(c.stored);
        auto patient = Create<IPatient>("LorantPro.Patient");
        patient->SetID(kPatient, gateway.Get());
        auto fresh = List();
        // The copy duplicates the entries but not their comment texts; both sets of entries point
        // to the same strings.
        auto entries = c.fresh;
        fresh->Add(entries.data(), static_cast<INT>(entries.size()));
        LONG dupls = -1, noSaves = -1;
        ASSERT_EQ(fresh->Store(patient.Get(), nullptr, &dupls, &noSaves), S_OK) << c.name;
        EXPECT_EQ(TableRows(), c.rows) << c.name;
        EXPECT_EQ(dupls, c.dupls) << c.name;
        EXPECT_EQ(noSaves, 0) << c.name;
    }
}

// Entries are named by kind, date and time here, not by index. Deleting 08:00:00 moves the 6 up
// from second 01, so the second delete with the very same key meets that entry. Kind 1002 has an
// entry in the same minute and must keep its second 05 both times.
TEST_F(MeasureTest, DeletingSecondZeroMovesTheNextEntryUp)
{
    Stored("(1001, '1999-06-01', '08:00:00', 5), (1001, '1999-06-01', '08:00:01', 6), (1002, '1999-06-01', '08:00:05', 7)");
    auto list = Create<IMeasure>("LorantPro.Measure");
    ASSERT_EQ(list->Init(kPatient, gateway.Get()), S_OK);
    ASSERT_EQ(list->DeleteEntry(1001, const_cast<char*>("19990601"), const_cast<char*>("080000")), S_OK);
    EXPECT_EQ(TableRows(), (std::vector<std::string>{"1001 1999-06-01 08:00:00 6.0 -", "1002 1999-06-01 08:00:05 7.0 -"}));
    EXPECT_EQ(Keys(list.Get()), (std::vector<std::string>{"1001 19990601 080000", "1002 19990601 080005"}));
    // The last of its kind: the next entry belongs to another kind and stays.
    ASSERT_EQ(list->DeleteEntry(1001, const_cast<char*>("19990601"), const_cast<char*>("080000")), S_OK);
    EXPECT_EQ(Keys(list.Get()), (std::vector<std::string>{"1002 19990601 080005"}));
}

TEST_F(MeasureTest, ListsPlacesAndMatchesByKind)
{
    auto list = List();
    // The order by kind, then date, fixes the indexes used below: 0 to 2 are kind 1001, 3 and 4
    // kind 1014, 5 and 6 kind 1015.
    tagMEASENTRY entries[] = {Meas(1001, "19990101", "080000", 1), Meas(1001, "19990301", "080000", 2),
                              Meas(1001, "19990501", "080000", 3), Meas(1014, "19990101", "080000", 4),
                              Meas(1014, "19990102", "080000", 5), Meas(1015, "19990101", "080000", 6),
                              Meas(1015, "19990102", "080000", 7)};
    list->Add(entries, 7);
    tagMEASENTRY** items = nullptr;
    INT count = 0;
    ASSERT_EQ(list->GetMeasList(1021, nullptr, nullptr, &items, &count), S_OK);
    // Kind 1021 returns pairs: the count is 2, but the array holds four pointers, first both
    // entries of 1014 and then both of 1015. That is why the loop below runs to 4 and not to
    // count.
    EXPECT_EQ(count, 2);
    std::vector<float> values;
    for (int i = 0; i < 4; ++i) values.push_back(items[i]->m_fValue);
    EXPECT_EQ(values, (std::vector<float>{4, 5, 6, 7}));

    // Per kind the latest entry before the date, counting the kind's entries since the previous date.
    ASSERT_EQ(list->GetMeasList(0, const_cast<char*>("19990401"), const_cast<char*>("19990101"), &items, &count), S_OK);
    // One item per kind held, with the highest kind first: item 0 is the 7 of kind 1015 and item 2
    // the 2 of kind 1001. The 3 of 1999-05-01 lies after the date asked for.
    ASSERT_EQ(count, 3);
    EXPECT_FLOAT_EQ(items[0]->m_fValue, 7);
    EXPECT_FLOAT_EQ(items[2]->m_fValue, 2);
    // Kind 1001 has entries on 1999-01-01 and 1999-03-01 up to the date. The count of 1 shows that
    // an entry on the previous date itself is left out.
    EXPECT_EQ(items[2]->m_sCountFlag, 1);

    // The first match is the earliest entry of the kind on or after the date, since 1999-01-01
    // finds index 5 of that very day. The last match looks backwards from the date. Without a
    // match, or for a kind not held, the index is -1.
    const struct {
        bool first;
        const char* date;
        ULONG kind;
        INT index;
    } matches[] = {{true, "19990201", 1001, 1}, {true, "19990601", 1001, -1}, {false, "19990201", 1001, 0},
                   {false, "19981231", 1001, -1}, {true, "19990101", 1015, 5}, {true, "19990101", 1002, -1}};
    for (const auto& m : matches) {
        INT index = 99;
        m.first ? list->GetFirstMatch(&index, const_cast<char*>(m.date), m.kind)
                : list->GetLastMatch(&index, const_cast<char*>(m.date), m.kind);
        EXPECT_EQ(index, m.index) << m.first << " " << m.date << " " << m.kind;
    }
    // An exact search gives the entry's index, or the number of entries, 7, when there is none. An
    // inexact one gives the place for inserting: 2 lies behind the held entry of the same moment,
    // 3 puts kind 1002 between 1001 and 1014, and kind 2000 goes to the end.
    const struct {
        ULONG kind;
        const char* date;
        const char* time;
        LONG exact;
        INT index;
    } places[] = {{1001, "19990301", "080000", TRUE, 1}, {1001, "19990301", "080000", FALSE, 2},
                  {1001, "19990301", "090000", TRUE, 7}, {1002, "19990101", "080000", FALSE, 3},
                  {1002, "19990101", "080000", TRUE, 7}, {2000, "19990101", "080000", FALSE, 7}};
    for (const auto& p : places) {
        INT index = -1;
        list->FindIndex(&index, const_cast<char*>(p.date), const_cast<char*>(p.time), p.kind, p.exact);
        EXPECT_EQ(index, p.index) << p.kind << " " << p.time << " " << p.exact;
    }
    tagMEASENTRY* last = nullptr;
    // The first argument counts back from the latest entry of the kind: 1 gives the 2 that stands
    // before the 3. Kind 1001 has three entries, so 3 steps back lead past the first and the
    // pointer is set to null.
    list->GetLastMeas(1, &last, 1001);
    ASSERT_NE(last, nullptr);
    EXPECT_FLOAT_EQ(last->m_fValue, 2);
    list->GetLastMeas(3, &last, 1001);
    EXPECT_EQ(last, nullptr);

    // Another list's entries of a kind not held yet take their place among the kinds.
    auto other = List();
    tagMEASENTRY weights[] = {Meas(1002, "19990101", "080000", 70, "first"), Meas(1002, "19990201", "080000", 71)};
    other->Add(weights, 2);
    ASSERT_EQ(list->InsertArray(other.Get()), S_OK);
    tagMEASENTRY* copied = nullptr;
    // Kind 1002 sorts behind the three entries of kind 1001, so the first inserted entry stands at
    // index 3.
    list->GetAt(3, &copied);
    ASSERT_EQ(copied->m_dwMID, 1002u);
    tagMEASENTRY* original = nullptr;
    other->GetAt(0, &original);
    ASSERT_NE(copied->m_pszComment, nullptr);
    EXPECT_NE(copied->m_pszComment, original->m_pszComment); // a copy of its own
    EXPECT_STREQ(copied->m_pszComment, "first");
}

} // namespace
} // namespace legacy::testing
