// Selection criteria: matching logbook entries, units, remembered state,
// copies and selection files.
#include <cstring>
#include <functional>

#include "JXComObj/JXComObj.h"
#include "LegacyServerFixture.h"
#include "platform/storage/CompoundFileReader.h"
#include "platform/storage/CompoundFileWriter.h"
#include "platform/storage/StreamWriter.h"
#include "platform/storage/StreamReader.h"
#include "testing/GsfListing.h"

namespace legacy::testing {
namespace {

using namespace JXCOMOBJLib;
using platform::com::ComPtr;

// Builds an entry that the default criteria accept. The braces zero all the other fields, so there
// are no events, no insulin, no hypo mark and no control flag. The cases below count on the
// default date, a Monday, and on noon.
tagLOGBOOKENTRYX Entry(float bg, const char* date = "19990104", const char* time = "120000")
{
    tagLOGBOOKENTRYX e{};
    e.m_lID = 1;
    std::strcpy(e.m_szDate, date);
    std::strcpy(e.m_szTime, time);
    e.m_fBG = bg;
    e.m_sRange = 1;
    return e;
}

class SelectionTest : public LegacyServerFixture {
protected:
    ComPtr<ISelection> NewSelection() { return Create<ISelection>("LorantPro.Selection"); }
    // A selection that tests its criteria (the standard flag cleared).
    ComPtr<ISelection> Testing(const std::function<void(ISelection*)>& setup)
    {
        auto s = NewSelection();
        // The setup has to run before CheckDefault, which compares the values as they stand at
        // that moment and sets or clears the standard flag. While the flag is set, the criteria
        // changed by the setup would not be looked at.
        setup(s.Get());
        tagTIMEINFO* t = nullptr;
        // S_FALSE holds for each case below: those that set a time end at 130000, 110000 or
        // 060000, and the rest keep 235959. A case that ended at 235900 with everything else
        // standard would fail here.
        s->GetTimeInfo(&t); // "235959" is not the standard end: CheckDefault clears the flag
        EXPECT_EQ(s->CheckDefault(), S_FALSE);
        return s;
    }
    // Selection files keep their streams directly in the root. As a file or stream that can't be
    // opened gives an empty vector, the callers compare whole contents or check the size first.
    static std::vector<std::uint8_t> Stream(const std::string& file, const char* name)
    {
        platform::storage::CompoundFileReader reader;
        std::vector<std::uint8_t> bytes;
        if (FAILED(reader.Open(file, platform::storage::Sharing::DenyWrite))) return bytes;
        platform::storage::StreamReader in;
        if (FAILED(reader.Root().OpenStream(name, in))) return bytes;
        bytes.resize(in.SizeBytes());
        std::size_t read = 0;
        in.Read(bytes.data(), bytes.size(), read);
        return bytes;
    }
};

TEST_F(SelectionTest, AFreshSelectionTakesPatientMeasurementsUpTo1000)
{
    auto s = NewSelection();
    tagGLUCOSEINFO* g = nullptr;
    s->GetGlucoseInfo(&g);
    g->m_fGlucoseTo = 100.0f; // not consulted while the selection is standard
    // The upper limit is inclusive: 1000.0 is accepted and 1000.1 is not, while the 100.0 set
    // above has no effect.
    auto e = Entry(1000.0f);
    EXPECT_EQ(s->MatchCriteria(&e, 50, nullptr), S_OK);
    e.m_fBG = 1000.1f;
    EXPECT_EQ(s->MatchCriteria(&e, 50, nullptr), S_FALSE);
    // Starting again from an ordinary reading of 120 leaves the control flag as the only reason
    // for the refusal.
    e = Entry(120.0f);
    e.m_sControl = 1;
    EXPECT_EQ(s->MatchCriteria(&e, 50, nullptr), S_FALSE);
}

// One row of the criteria test: what to change in the selection, what to change in the entry, and
// the expected result. The name appears only in the message of a failed check.
struct MatchCase {
    const char* name;
    std::function<void(ISelection*)> setup;
    std::function<void(tagLOGBOOKENTRYX&)> entry;
    HRESULT expected;
};

TEST_F(SelectionTest, EachCriterionPassesAndFails)
{
    // The identifier is the same 1 that Entry puts into m_lID. The test of a fresh selection
    // passes null in this place.
    auto patient = Create<IPatient>("LorantPro.Patient");
    patient->SetID(1, gateway.Get());
    auto none = [](tagLOGBOOKENTRYX&) {};
    auto glucose = [](float from, float to) {
        // The inner function runs long after this lambda has returned, so it must capture the
        // limits by value. A reference to from or to would dangle.
        return [=](ISelection* s) {
            tagGLUCOSEINFO* g = nullptr;
            s->GetGlucoseInfo(&g);
            g->m_fGlucoseFrom = from;
            g->m_fGlucoseTo = to;
        };
    };
    // Only the pointers are copied into the inner function. That is enough because the callers
    // pass string literals, which live as long as the program.
    auto time = [](const char* from, const char* to) {
        return [=](ISelection* s) {
            tagTIMEINFO* t = nullptr;
            s->GetTimeInfo(&t);
            std::strcpy(t->m_szTimeFrom, from);
            std::strcpy(t->m_szTimeTo, to);
        };
    };
    auto at = [](const char* hhmmss) { return [=](tagLOGBOOKENTRYX& e) { std::strcpy(e.m_szTime, hhmmss); }; };
    // The three flags say which readings are wanted: those without a hypo, those below the limit,
    // and those with symptoms. With the limit of 60 used below, 40 counts as absolute and 120
    // doesn't. A symptomatic reading of 40 passes {1, 1, 0} because the absolute flag lets it in,
    // while one of 120 is refused.
    auto hypo = [](std::int32_t no, std::int32_t absolute, std::int32_t symptomatic) {
        return [=](ISelection* s) {
            tagHYPOINFO* h = nullptr;
            s->GetHypoInfo(&h);
            *h = {no, absolute, symptomatic};
        };
    };
    auto events = [](std::vector<std::uint32_t> codes) {
        return [=](ISelection* s) {
            tagEVENTINFO* ev = nullptr;
            s->GetEventInfo(&ev);
            // Places are filled from 0 without gaps, since the list is read up to its first null.
            // Each entry must be created by GetEventInfoNewEvent before its code can be written.
            // With no codes the list stays empty, which means no restriction.
            for (std::size_t i = 0; i < codes.size(); ++i) {
                s->GetEventInfoNewEvent(&ev, static_cast<SHORT>(i));
                ev->m_pCodingList[i]->m_dwCID = codes[i];
            }
        };
    };
    // Each row touches one criterion and leaves the others at their defaults, so the expected
    // result can be traced to that one. A time range whose start is later than its end runs over
    // midnight: 220000 to 060000 accepts 230000 and 050000 but not 120000. A meal class works
    // differently: an entry with class 0 is refused even when m_sSelection is 0.
    const MatchCase cases[] = {
        {"glucose in range", glucose(100, 200), none, S_OK},
        {"glucose above", glucose(100, 110), none, S_FALSE},
        {"glucose control reading", glucose(0, 1000), [](auto& e) { e.m_sControl = 1; }, S_FALSE},
        {"glucose range class low not wanted",
         [](ISelection* s) {
             // The reading of 120 lies within the numeric limits, so the refusal comes from
             // m_sRange alone: class 0 is the low one, and its flag is cleared here.
             tagGLUCOSEINFO* g = nullptr;
             s->GetGlucoseInfo(&g);
             g->m_bRangeLow = 0;
         },
         [](auto& e) { e.m_sRange = 0; }, S_FALSE},
        {"food amount", [](ISelection* s) { tagFOODINFO* f = nullptr; s->GetFoodInfo(&f); f->m_fFoodTo = 20; },
         [](auto& e) { e.m_sBE = 24; }, S_FALSE},
        {"food before main meal not wanted",
         [](ISelection* s) { tagFOODINFO* f = nullptr; s->GetFoodInfo(&f); f->m_bBeforeMainMeal = 0; },
         [](auto& e) { e.m_sMT = 1; }, S_FALSE},
        {"time inside", time("080000", "130000"), none, S_OK},
        {"time outside", time("080000", "110000"), none, S_FALSE},
        {"time across midnight, late", time("220000", "060000"), at("230000"), S_OK},
        {"time across midnight, early", time("220000", "060000"), at("050000"), S_OK},
        {"time across midnight, noon", time("220000", "060000"), at("120000"), S_FALSE},
        {"no meal class fails even with all",
         [](ISelection* s) { tagMEALINFO* m = nullptr; s->GetMealInfo(&m); m->m_sSelection = 0; },
         [](auto& e) { e.m_sMT = 0; }, S_FALSE},
        {"meal class wanted",
         [](ISelection* s) { tagMEALINFO* m = nullptr; s->GetMealInfo(&m); *m = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0}; },
         [](auto& e) { e.m_sMT = 1; }, S_OK},
        {"meal class not wanted",
         [](ISelection* s) { tagMEALINFO* m = nullptr; s->GetMealInfo(&m); *m = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0}; },
         [](auto& e) { e.m_sMT = 1; }, S_FALSE},
        {"empty event list", events({}), none, S_OK},
        {"event listed", events({30, 31}), [](auto& e) { e.m_lEvent[2] = 31; }, S_OK},
        {"event not listed", events({30}), [](auto& e) { e.m_lEvent[0] = 31; }, S_FALSE},
        {"weekday not chosen",
         [](ISelection* s) { tagWEEKDAYINFO* w = nullptr; s->GetWeekdayInfo(&w); w->m_bAll = 0; w->m_bMonday = 0; },
         none, S_FALSE}, // 1999-01-04 was a Monday
        {"weekday of an invalid date passes",
         [](ISelection* s) { tagWEEKDAYINFO* w = nullptr; s->GetWeekdayInfo(&w); w->m_bAll = 0; w->m_bMonday = 0; },
         [](auto& e) { std::strcpy(e.m_szDate, "19990230"); }, S_OK},
        {"insulin above", [](ISelection* s) { tagINSULININFO* i = nullptr; s->GetInsulinInfo(&i); i->m_Insulin2Max = 4; },
         [](auto& e) { e.m_fInsulin[1] = 4.5f; }, S_FALSE},
        {"symptomatic hypo not wanted, not absolute", hypo(1, 1, 0), [](auto& e) { e.m_sHypo = 1; }, S_FALSE},
        {"symptomatic hypo not wanted, absolute", hypo(1, 1, 0), [](auto& e) { e.m_sHypo = 1; e.m_fBG = 40; }, S_OK},
        {"absolute hypo not wanted", hypo(1, 0, 1), [](auto& e) { e.m_fBG = 40; }, S_FALSE},
        {"no hypo not wanted", hypo(0, 1, 1), none, S_FALSE},
        {"sport duration", [](ISelection* s) { tagSPORTINFO* p = nullptr; s->GetSportInfo(&p); p->m_sSportTo = 30; },
         [](auto& e) { e.m_sSportDuration = 45; }, S_FALSE},
        {"sport kind not listed",
         [](ISelection* s) {
             // One listed kind is enough to turn the list into a restriction: with only 21 in it,
             // an entry of kind 22 is refused.
             tagSPORTINFO* p = nullptr;
             s->GetSportInfo(&p);
             s->GetSportInfoNewKind(&p, 0);
             p->m_pCodingList[0]->m_dwCID = 21;
         },
         [](auto& e) { e.m_lSportKind = 22; }, S_FALSE},
    };
    for (const MatchCase& c : cases) {
        // A new selection for each row, so that no change carries over into the next one.
        auto s = Testing(c.setup);
        auto e = Entry(120.0f);
        c.entry(e);
        // The second argument, 60, is the limit for an absolute hypo. The ordinary reading of 120
        // lies above it and the hypo rows use 40.
        EXPECT_EQ(s->MatchCriteria(&e, 60.0f, patient.Get()), c.expected) << c.name;
    }
}

TEST_F(SelectionTest, StandardValuesAndUnits)
{
    auto s = NewSelection();
    tagTIMEINFO* t = nullptr;
    s->GetTimeInfo(&t);
    EXPECT_EQ(s->CheckDefault(), S_FALSE); // the default end 235959 is not the standard 235900
    // The values are changed through the pointer from GetTimeInfo, which refers to the selection's
    // own data. CheckDefault sees the new end without any call to hand it back.
    std::strcpy(t->m_szTimeTo, "235900");
    EXPECT_EQ(s->CheckDefault(), S_OK);

    tagGLUCOSEINFO* g = nullptr;
    s->GetGlucoseInfo(&g);
    ASSERT_EQ(s->SetOptions(mmol), S_OK);
    // 1000 divided by 18 is 55.55..., and the expected limit is 55.5, cut to one decimal and not
    // rounded to 55.6.
    EXPECT_FLOAT_EQ(g->m_fGlucoseTo, 55.5f);
    // Setting the unit that is already active must not convert again, or the limit would shrink to
    // about 3.
    ASSERT_EQ(s->SetOptions(mmol), S_OK);
    EXPECT_FLOAT_EQ(g->m_fGlucoseTo, 55.5f);
    // The standard is judged in the active unit: 55.5 counts as the standard limit just as 1000
    // does.
    EXPECT_EQ(s->CheckDefault(), S_OK);
    ASSERT_EQ(s->SetOptions(0), S_OK);
    // Multiplying 55.5 by 18 would give 999. The way back has to restore the full 1000, or the
    // selection would no longer be standard.
    EXPECT_FLOAT_EQ(g->m_fGlucoseTo, 1000.0f);

    tagFOODINFO* f = nullptr;
    s->GetFoodInfo(&f);
    f->m_fFoodFrom = 15.0f;
    ASSERT_EQ(s->SetOptions(CA), S_OK);
    // Food amounts don't survive a change there and back: 15 becomes 1.0 in this unit, and 1.0
    // returns as 12.0.
    EXPECT_FLOAT_EQ(f->m_fFoodFrom, 1.0f);
    EXPECT_FLOAT_EQ(f->m_fFoodTo, 25.0f);
    ASSERT_EQ(s->SetOptions(0), S_OK);
    EXPECT_FLOAT_EQ(f->m_fFoodFrom, 12.0f); // back at 12 g a unit, whatever unit was active
}

TEST_F(SelectionTest, StateIsRememberedOnce)
{
    auto s = NewSelection();
    tagGLUCOSEINFO* g = nullptr;
    s->GetGlucoseInfo(&g);
    // Nothing has been saved yet, so there is nothing to restore. This is answered with S_FALSE
    // and changes no value.
    EXPECT_EQ(s->RestoreState(), S_FALSE);
    EXPECT_EQ(s->SaveState(), S_OK);
    // There is room for one saved state only. A second save is refused and leaves the first one in
    // place, so nested callers can't overwrite it.
    EXPECT_EQ(s->SaveState(), S_FALSE);
    g->m_fGlucoseFrom = 70.0f;
    EXPECT_EQ(s->RestoreState(), S_OK);
    // The pointer fetched before the save is still good: restoring writes the old values back into
    // the same structure.
    EXPECT_FLOAT_EQ(g->m_fGlucoseFrom, 0.0f);
    // Restoring uses up the saved state, so each restore needs a save of its own.
    EXPECT_EQ(s->RestoreState(), S_FALSE);
}

TEST_F(SelectionTest, ACopyOutlivesItsSource)
{
    // The copy is created outside the block and the source inside it, so the source is released
    // before anything is checked.
    auto copy = NewSelection();
    {
        auto source = NewSelection();
        tagEVENTINFO* ev = nullptr;
        source->GetEventInfo(&ev);
        source->GetEventInfoNewEvent(&ev, 0);
        ev->m_pCodingList[0]->m_dwCID = 31;
        std::strcpy(ev->m_pCodingList[0]->m_szText, "Party");
        tagSPORTINFO* sport = nullptr;
        source->GetSportInfo(&sport);
        source->GetSportInfoNewKind(&sport, 0);
        sport->m_pCodingList[0]->m_dwCID = 21;
        sport->m_sSportTo = 90;
        // The lists hold pointers to entries. Copying has to duplicate the entries too, because
        // pointers shared with the source would dangle once the block ends.
        ASSERT_EQ(copy->Copy(source.Get()), S_OK);
    }
    tagEVENTINFO* ev = nullptr;
    copy->GetEventInfo(&ev);
    ASSERT_NE(ev->m_pCodingList[0], nullptr);
    EXPECT_EQ(ev->m_pCodingList[0]->m_dwCID, 31u);
    EXPECT_STREQ(ev->m_pCodingList[0]->m_szText, "Party");
    // The null after the last entry has to be there in the copy as well, since it is the only mark
    // of the list's end.
    EXPECT_EQ(ev->m_pCodingList[1], nullptr);
    tagSPORTINFO* sport = nullptr;
    copy->GetSportInfo(&sport);
    EXPECT_EQ(sport->m_sSportTo, 90);
    EXPECT_EQ(sport->m_pCodingList[0]->m_dwCID, 21u);
}

TEST_F(SelectionTest, ListsHaveTheirRoom)
{
    auto s = NewSelection();
    tagEVENTINFO* ev = nullptr;
    s->GetEventInfo(&ev);
    // Events have places 0 to 98 and sport kinds 0 to 48, that is 99 and 49 entries. The last
    // place can be taken even though those before it are empty.
    EXPECT_EQ(s->GetEventInfoNewEvent(&ev, 98), S_OK);
    EXPECT_EQ(s->GetEventInfoNewEvent(&ev, 99), S_FALSE);
    tagSPORTINFO* sport = nullptr;
    s->GetSportInfo(&sport);
    EXPECT_EQ(s->GetSportInfoNewKind(&sport, 48), S_OK);
    EXPECT_EQ(s->GetSportInfoNewKind(&sport, 49), S_FALSE);
    // The index is signed, so the lower end needs its own check.
    EXPECT_EQ(s->GetSportInfoNewKind(&sport, -1), S_FALSE);
}

TEST_F(SelectionTest, FilesHoldEachCriterionFieldByField)
{
    auto s = NewSelection();
    tagGLUCOSEINFO* g = nullptr;
    s->GetGlucoseInfo(&g);
    *g = {1, 0, 1, 2, 0.5f, 250.0f};
    tagDATEINFO* d = nullptr;
    s->GetDateInfo(&d);
    std::strcpy(d->m_szDateFrom, "19990101");
    std::strcpy(d->m_szDateTo, "19991231");
    d->m_sDate = -2;
    tagTIMEINFO* t = nullptr;
    // Nothing is changed here, yet TIMEINFO is expected in the file with its default values:
    // fetching a criterion makes it part of the selection. The meal criterion isn't fetched, and
    // MEALINFO is missing.
    s->GetTimeInfo(&t);
    tagEVENTINFO* ev = nullptr;
    s->GetEventInfo(&ev);
    s->GetEventInfoNewEvent(&ev, 0);
    *ev->m_pCodingList[0] = {31, 10, 1, 2, 18, "F\xEAte"};
    tagSPORTINFO* sport = nullptr;
    s->GetSportInfo(&sport);
    s->GetSportInfoNewKind(&sport, 0);
    s->GetSportInfoNewKind(&sport, 1);
    const std::string file = dir.File("sel.sel");
    ASSERT_EQ(s->SaveSelection(const_cast<char*>(file.c_str())), S_OK);

    using B = std::vector<std::uint8_t>;
    // Four fields of four bytes each, then two floats, all little-endian: 0.5 is 0x3F000000 and
    // 250 is 0x437A0000. That makes 24 bytes, the size listed below.
    EXPECT_EQ(Stream(file, "GLUCOSEINFO"),
              (B{1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0x3F, 0, 0, 0x7A, 0x43}));
    // Each date takes eleven bytes, eight digits and three zeros. The last two bytes are -2 as a
    // 16-bit number, 0xFFFE, giving 24 bytes in all.
    EXPECT_EQ(Stream(file, "DATEINFO"), (B{'1', '9', '9', '9', '0', '1', '0', '1', 0, 0, 0, '1', '9', '9', '9', '1',
                                          '2', '3', '1', 0, 0, 0, 0xFE, 0xFF}));
    // The times are two strings of seven bytes, each with its terminator, and nothing lies between
    // them.
    EXPECT_EQ(Stream(file, "TIMEINFO"), (B{'0', '0', '0', '0', '0', '0', 0, '2', '3', '5', '9', '5', '9', 0}));
    B event = Stream(file, "EVENTINFO");
    // This has to stop the test on a wrong size, because the next check steps 21 bytes into the
    // vector.
    ASSERT_EQ(event.size(), 148u);
    // The fixed fields take 4, 4, 2, 2 and 4 bytes, so the text begins at byte 16. The accented
    // letter is the single byte 0xEA, stored as it is and not converted.
    EXPECT_EQ(B(event.begin(), event.begin() + 21),
              (B{31, 0, 0, 0, 10, 0, 0, 0, 1, 0, 2, 0, 18, 0, 0, 0, 'F', 0xEA, 't', 'e', 0}));
    const auto listing = beacon::testing::GsfListing(beacon::testing::GsfListOutput(file));
    // Twenty bytes for the criterion itself and 148 for each of the two kinds: 20 + 2 * 148 = 316.
    // The number of kinds follows from the length of the stream.
    EXPECT_EQ(listing.at("SPORTINFO"), "f 316");
    EXPECT_EQ(listing.at("GLUCOSEINFO"), "f 24");
    EXPECT_EQ(listing.count("MEALINFO"), 0u);

    auto loaded = NewSelection();
    ASSERT_EQ(loaded->LoadSelection(const_cast<char*>(file.c_str())), S_OK);
    tagEVENTINFO* back = nullptr;
    loaded->GetEventInfo(&back);
    EXPECT_STREQ(back->m_pCodingList[0]->m_szText, "F\xEAte");
    tagGLUCOSEINFO* g2 = nullptr;
    loaded->GetGlucoseInfo(&g2);
    EXPECT_EQ(g2->m_sControl, 2);
    EXPECT_FLOAT_EQ(g2->m_fGlucoseFrom, 0.5f);
}

TEST_F(SelectionTest, AWeekdayOnlyFileLoadsTenCriteria)
{
    auto s = NewSelection();
    tagWEEKDAYINFO* w = nullptr;
    // Only this criterion is fetched, so it is the only one written, and the listing must hold
    // this one stream and nothing else.
    s->GetWeekdayInfo(&w);
    w->m_bAll = 0;
    const std::string file = dir.File("weekday.sel");
    ASSERT_EQ(s->SaveSelection(const_cast<char*>(file.c_str())), S_OK);
    const auto listing = beacon::testing::GsfListing(beacon::testing::GsfListOutput(file));
    EXPECT_EQ(listing, (std::map<std::string, std::string>{{"WEEKDAYINFO", "f 32"}}));
    auto loaded = NewSelection();
    ASSERT_EQ(loaded->LoadSelection(const_cast<char*>(file.c_str())), S_OK);
    USHORT flags = 0;
    // The flags are read before a getter is called on the loaded selection, because fetching a
    // criterion could itself add it. Loading alone brings in all ten, though the file names just
    // one.
    loaded->GetInfoFlags(&flags);
    EXPECT_EQ(flags, 0x3FF);
    tagWEEKDAYINFO* back = nullptr;
    loaded->GetWeekdayInfo(&back);
    EXPECT_EQ(back->m_bAll, 0);
    // Monday was never touched, so its flag must come back as 1 beside the cleared m_bAll.
    EXPECT_EQ(back->m_bMonday, 1);
}

TEST_F(SelectionTest, AFileWithTooManyEventsLoadsWhatFits)
{
    auto s = NewSelection();
    tagEVENTINFO* ev = nullptr;
    s->GetEventInfo(&ev);
    for (SHORT i = 0; i < 99; ++i) {
        s->GetEventInfoNewEvent(&ev, i);
        ev->m_pCodingList[i]->m_dwCID = 100u + static_cast<unsigned>(i);
    }
    const std::string file = dir.File("events.sel");
    ASSERT_EQ(s->SaveSelection(const_cast<char*>(file.c_str())), S_OK);
    // Make the file hold 120 events: write the stream again, longer.
    {
        platform::storage::CompoundFileWriter writer;
        // Create replaces the file that was just saved, so the codes from 100 upwards are gone and
        // only the stream written below is left.
        ASSERT_EQ(writer.Create(file), S_OK);
        platform::storage::StreamWriter out;
        ASSERT_EQ(writer.Root().CreateStream("EVENTINFO", out), S_OK);
        // 148 bytes is the size of one stored event. With another size, the entries would no
        // longer line up when the file is read.
        std::vector<std::uint8_t> entry(148, 0);
        for (int i = 0; i < 120; ++i) {
            // The first byte is the lowest one of the event's code, so event i carries code i. The
            // largest, 119, still fits into one byte.
            entry[0] = static_cast<std::uint8_t>(i);
            out.Write(entry.data(), entry.size());
        }
        out.Close();
        ASSERT_EQ(writer.Close(), S_OK);
    }
    auto loaded = NewSelection();
    // Too many events is not a failure: the first 99 are kept, the remaining 21 are dropped, and
    // S_FALSE reports that the file was not taken in full.
    EXPECT_EQ(loaded->LoadSelection(const_cast<char*>(file.c_str())), S_FALSE);
    tagEVENTINFO* back = nullptr;
    loaded->GetEventInfo(&back);
    // The loop depends on a null after the last entry, which must be present even when all 99
    // places are taken.
    std::size_t n = 0;
    while (back->m_pCodingList[n]) ++n;
    EXPECT_EQ(n, 99u);
    // Place 98 holds 98, as written above. A 198 would mean that the events of the first save had
    // been read.
    EXPECT_EQ(back->m_pCodingList[98]->m_dwCID, 98u);
    const std::string longName(256, 'a');
    // A name of 256 characters is refused before saving, and again the answer is S_FALSE rather
    // than an error code.
    EXPECT_EQ(loaded->SaveSelection(const_cast<char*>(longName.c_str())), S_FALSE);
}

} // namespace
} // namespace legacy::testing
