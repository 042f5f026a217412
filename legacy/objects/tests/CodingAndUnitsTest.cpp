// The code tree, unit definitions and recall intervals through the gateway
// and the Coding and Units objects.
#include <cstring>

#include "LegacyServerFixture.h"

namespace legacy::testing {
namespace {

using namespace JXCOMOBJLib;
using platform::com::ComPtr;

// Fills a small code tree, then works on it through the gateway and the objects the gateway hands
// out, checking results both in the returned entries and in the tables. The tree rows are written
// before the Coding object is created, so the tests start from the same known entries. Calls on
// the Coding object return pointers to its entries, in tree order. The later tests write codes,
// recall intervals and units and read them back with SQL, which also shows how text is converted
// on the way.
class CodingTest : public LegacyServerFixture {
protected:
    // The columns follow tagCODINGENTRY: code, parent, level, position, flags, text. In the flags,
    // 2 marks a listed code and 16 a hidden one, so Illness with 18 is both and Stress with 0 is
    // neither.
    void SetUp() override
    {
        // The base has to run first: the table file and the gateway used below come from it.
        LegacyServerFixture::SetUp();
        // A small tree: 10 Events (Party with Birthday, Illness listed but
        // hidden, Stress visible but unlisted), 20 Sports, 194 own codes, and
        // a code whose parent is missing.
        Exec(TableFile("CODING", true),
             "DELETE FROM CODING; INSERT INTO CODING VALUES"
             " (10, 0, 0, 1, 2, 'Events'), (20, 0, 0, 2, 2, 'Sports'), (194, 0, 0, 3, 0, 'Own codes'),"
             " (11, 10, 1, 1, 2, 'Party'), (12, 10, 1, 2, 18, 'Illness'), (13, 10, 1, 3, 0, 'Stress'),"
             " (111, 11, 2, 1, 2, 'Birthday'), (21, 20, 1, 1, 2, 'Running'),"
             " (1000000001, 194, 1, 1, 16, 'Eigener Code'), (999, 555, 1, 1, 2, 'Orphan')");
        ICoding* raw = nullptr;
        ASSERT_EQ(gateway->CreateCoding(&raw), S_OK);
        coding.Attach(raw);
    }

    ComPtr<ICoding> coding;
};

// The order is depth first: 10, then 11 with its child 111, then 12 and 13, and only then the next
// top entry 20. Code 999 names parent 555, which has no row, so it is left out of the tree and
// cannot be looked up.
TEST_F(CodingTest, TreeOrderDropsOrphansAndAppendsTopEntries)
{
    // The entries lie in one array; the first is the first top entry.
    tagCODINGENTRY* first = nullptr;
    ASSERT_EQ(coding->GetCodingEntry(10, &first), S_OK);
    const std::vector<ULONG> golden = {10, 11, 111, 12, 13, 20, 21, 194, 1000000001};
    std::vector<ULONG> ids;
    for (std::size_t i = 0; i < golden.size(); ++i) ids.push_back(first[i].m_dwCID);
    EXPECT_EQ(ids, golden);
    tagCODINGENTRY* orphan = nullptr;
    EXPECT_EQ(coding->GetCodingEntry(999, &orphan), S_FALSE);
}

// One list request: visible picks the call, group and all are its arguments, and ids are the
// expected codes in order.
struct ListCase {
    const char* name;
    bool visible;
    ULONG group;
    LONG all;
    std::vector<ULONG> ids;
};

// Without the subtree, GetCodingList goes by flag 2 and keeps the hidden 12, while
// GetCodingListVisible goes by flag 16 and keeps the unlisted 13. With the subtree, the listed
// variant leaves 12 out as well. Code 1000000001 carries flag 16 and is still returned for group
// 194. An unknown group gives S_OK and an empty list.
TEST_F(CodingTest, ListsByGroupFlagsAndSubtree)
{
    const ListCase cases[] = {
        {"listed children, hidden included", false, 10, FALSE, {11, 12}},
        {"visible children, unlisted included", true, 10, FALSE, {11, 13}},
        {"own codes by number", true, 194, FALSE, {1000000001}},
        {"listed subtree", false, 10, TRUE, {11, 111}},
        {"visible subtree", true, 10, TRUE, {11, 111, 13}},
        {"subtree at the end", false, 20, TRUE, {21}},
        {"no such group", false, 77, TRUE, {}},
    };
    for (const ListCase& c : cases) {
        tagCODINGENTRY** list = nullptr;
        INT count = -1;
        ASSERT_EQ(c.visible ? coding->GetCodingListVisible(c.group, c.all, &list, &count)
                            : coding->GetCodingList(c.group, c.all, &list, &count),
                  S_OK);
        std::vector<ULONG> ids;
        for (INT i = 0; i < count; ++i) ids.push_back(list[i]->m_dwCID);
        EXPECT_EQ(ids, c.ids) << c.name;
    }
}

// The second argument goes with the kind of list read back: 1 replaces the visible run, 0 the
// listed one. Entries carrying flag 16 outlive both calls, 1000000001 under 194 and 12 under 10.
TEST_F(CodingTest, ReplacingARunKeepsHiddenEntriesBehindTheNewOnes)
{
    tagCODINGENTRY added[2] = {{1000000002, 194, 1, 1, 0, "Neu"}, {1000000003, 194, 1, 2, 0, "Neuer"}};
    // The call takes the address of a pointer, and an array has no pointer variable of its own to
    // point at.
    tagCODINGENTRY* p = added;
    ASSERT_EQ(coding->UpdateCodingList(194, 1, &p, 2), S_OK);
    tagCODINGENTRY** list = nullptr;
    INT count = 0;
    ASSERT_EQ(coding->GetCodingListVisible(194, FALSE, &list, &count), S_OK);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(list[0]->m_dwCID, 1000000002u);
    EXPECT_EQ(list[1]->m_dwCID, 1000000003u);
    EXPECT_EQ(list[2]->m_dwCID, 1000000001u); // hidden: behind the new ones

    tagCODINGENTRY events[1] = {{14, 10, 1, 1, 2, "Travel"}};
    p = events;
    ASSERT_EQ(coding->UpdateCodingList(10, 0, &p, 1), S_OK);
    ASSERT_EQ(coding->GetCodingList(10, FALSE, &list, &count), S_OK);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list[0]->m_dwCID, 14u);
    EXPECT_EQ(list[1]->m_dwCID, 12u);
    tagCODINGENTRY* gone = nullptr;
    // Code 11 was replaced, and its child 111 went with it.
    EXPECT_EQ(coding->GetCodingEntry(111, &gone), S_FALSE);
}

// The position passed in is overwritten when the parent exists: 21 has no children, so 22 gets 1,
// and 20 already has 21 at position 1, so 23 gets 2. With the unknown parent 4242 the insert still
// returns S_OK and keeps position 7, but the code does not join the tree.
TEST_F(CodingTest, InsertingTakesTheNextPositionBelowTheParent)
{
    tagCODINGENTRY first{22, 21, 2, 0, 2, "Marathon"};
    ASSERT_EQ(coding->InsertCodingEntry(&first), S_OK);
    EXPECT_EQ(first.m_wPosition, 1);
    tagCODINGENTRY second{23, 20, 1, 0, 2, "Swimming"};
    ASSERT_EQ(coding->InsertCodingEntry(&second), S_OK);
    EXPECT_EQ(second.m_wPosition, 2);
    tagCODINGENTRY orphan{24, 4242, 1, 7, 2, "Nowhere"};
    ASSERT_EQ(coding->InsertCodingEntry(&orphan), S_OK);
    EXPECT_EQ(orphan.m_wPosition, 7);
    tagCODINGENTRY* found = nullptr;
    EXPECT_EQ(coding->GetCodingEntry(24, &found), S_FALSE);
}

TEST_F(CodingTest, LargeListsComeBackWhole)
{
    std::vector<tagCODINGENTRY> many(1500);
    // Positions start at 2 because Running already holds 1 below Sports. The last new code is 5000
    // + 1499 = 6499 at position 1501, which makes it index 1500 of 1501 entries.
    for (std::size_t i = 0; i < many.size(); ++i)
        many[i] = {static_cast<std::uint32_t>(5000 + i), 20, 1, static_cast<std::uint16_t>(i + 2), 2, "x"};
    ASSERT_EQ(coding->Add(many.data(), static_cast<INT>(many.size())), S_OK);
    tagCODINGENTRY** list = nullptr;
    INT count = 0;
    ASSERT_EQ(coding->GetCodingList(20, FALSE, &list, &count), S_OK);
    ASSERT_EQ(count, 1501);
    EXPECT_EQ(list[1500]->m_dwCID, 6499u);
}

TEST_F(CodingTest, CodesAreFoundByTheirExactText)
{
    ULONG cid = 77;
    EXPECT_EQ(coding->GetCodingID(const_cast<char*>("Eigener Code"), &cid), S_OK);
    EXPECT_EQ(cid, 1000000001u);
    EXPECT_EQ(coding->GetCodingID(const_cast<char*>("EIGENER CODE"), &cid), S_FALSE); // case counts
    // A miss clears the result, so the number from the successful search above does not linger.
    EXPECT_EQ(cid, 0u);
}

TEST_F(CodingTest, NewCodesGetTheirRecallRows)
{
    // The parent decides the recall row: below 163 the new code gets one of type 0, below 159 one
    // of type 1, and below 5 none at all.
    const struct {
        std::uint32_t cid, parent;
        const char* recall;
    } cases[] = {{2001, 163, "0"}, {2002, 159, "1"}, {2003, 5, "<no row>"}};
    for (const auto& c : cases) {
        // The entry carries ä as the single byte E4; the value read back from the table is
        // compared as UTF-8.
        tagCODINGENTRY entry{c.cid, c.parent, 1, 1, 2, "Neu \xE4"};
        tagCODINGENTRY* p = &entry;
        ASSERT_EQ(gateway->InsertCodingEntry(&p), S_OK);
        EXPECT_EQ(Value(TableFile("CODING", true), "SELECT Text FROM CODING WHERE CID = " + std::to_string(c.cid)),
                  "Neu ä");
        EXPECT_EQ(Value(TableFile("RECALL", true), "SELECT Type FROM RECALL WHERE CID = " + std::to_string(c.cid)),
                  c.recall);
    }
    // Storing an existing code overwrites its row: position 1 becomes 4 and the text changes,
    // which the query shows joined as 4Anders.
    tagCODINGENTRY changed{2003, 5, 1, 4, 2, "Anders"};
    tagCODINGENTRY* p = &changed;
    ASSERT_EQ(gateway->StoreCodingEntry(&p), S_OK);
    EXPECT_EQ(Value(TableFile("CODING", true), "SELECT Pos || Text FROM CODING WHERE CID = 2003"), "4Anders");
}

TEST_F(CodingTest, RecallsAreReadBySizeAndReplacedWithoutEmptyCodes)
{
    // The literals are split because a hex escape takes in all hex digits that follow: without the
    // break, the b and e of "berpr" would become part of \xFC. The middle entry has code 0 and is
    // the one that must not be written.
    tagRECALLENTRY put[3] = {{1, 30, 90, "Augen \xFC" "berpr\xFC" "fen"}, {1, 0, 5, "nothing"}, {1, 31, 180, ""}};
    ASSERT_EQ(gateway->PutRecall(1, put, 3), S_OK);
    // An empty comment is a blank field: a Paradox table holds no empty text.
    EXPECT_EQ(Rows(TableFile("RECALL", true), "SELECT CID, Interval, Comment FROM RECALL WHERE Type = 1 ORDER BY CID"),
              (std::vector<std::vector<std::string>>{{"30", "90", "Augen überprüfen"}, {"31", "180", "NULL"}}));
    INT count = 0;
    // A null buffer asks for the size: the answer is S_FALSE with the number of entries, and the
    // second call fills a buffer of that size.
    EXPECT_EQ(gateway->GetRecall(1, nullptr, &count), S_FALSE);
    EXPECT_EQ(count, 2);
    std::vector<tagRECALLENTRY> back(static_cast<std::size_t>(count));
    ASSERT_EQ(gateway->GetRecall(1, back.data(), &count), S_OK);
    EXPECT_STREQ(back[0].m_szComment, put[0].m_szComment);
    EXPECT_EQ(back[1].m_sInterval, 180);
}

TEST_F(CodingTest, UnitsReadWithTheReferenceFactorAndWriteThrough)
{
    IUnits* raw = nullptr;
    ASSERT_EQ(gateway->CreateUnits(&raw), S_OK);
    ComPtr<IUnits> units;
    units.Attach(raw);
    // The units object is given its gateway before the first unit is asked for.
    units->SetComDB(gateway.Get());
    tagUNITRANGEENTRY* weight = nullptr;
    ASSERT_EQ(units->GetUnit(&weight, 1013), S_OK);
    ASSERT_NE(weight, nullptr);
    EXPECT_FLOAT_EQ(weight->m_fFactor[0], 1.0f);
    EXPECT_FLOAT_EQ(weight->m_fFactor[1], 2.2046f);
    EXPECT_STREQ(weight->m_szMeasText, "");
    EXPECT_STREQ(weight->m_szUnit[1], "lb");
    // The marker address is only compared, never followed. An unknown unit returns S_OK and leaves
    // the pointer as it was, so a caller must set it beforehand to recognise a miss.
    tagUNITRANGEENTRY* unknown = reinterpret_cast<tagUNITRANGEENTRY*>(0x1);
    EXPECT_EQ(units->GetUnit(&unknown, 4711), S_OK);
    EXPECT_EQ(unknown, reinterpret_cast<tagUNITRANGEENTRY*>(0x1));

    // Working on a copy leaves the entry held by the units object unchanged while the new unit is
    // put together.
    tagUNITRANGEENTRY added = *weight;
    added.m_dwMID = 1030;
    std::strcpy(added.m_szMethod, "Gr\xF6\xDF" "e");
    tagUNITRANGEENTRY* p = &added;
    ASSERT_EQ(units->InsertUnit(&p), S_OK);
    EXPECT_EQ(Value(TableFile("UNIT", true), "SELECT Method FROM UNIT WHERE MID = 1030"), "Größe");
    // 99.5 has an exact binary form, so the float reads back from the table as the same short
    // text.
    added.m_fTRMax[0] = 99.5f;
    ASSERT_EQ(units->StoreUnit(&p), S_OK);
    EXPECT_EQ(Value(TableFile("UNIT", true), "SELECT TRMax FROM UNIT WHERE MID = 1030"), "99.5");
    // The table is changed behind the object's back, so the g seen at the end can only have come
    // through Reload.
    Exec(TableFile("UNIT", true), "UPDATE UNIT SET Unit1 = 'g' WHERE MID = 1030");
    IUnits* self = units.Get();
    ASSERT_EQ(units->Reload(&self), S_OK);
    EXPECT_EQ(self, units.Get());
    tagUNITRANGEENTRY* reloaded = nullptr;
    ASSERT_EQ(units->GetUnit(&reloaded, 1030), S_OK);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_STREQ(reloaded->m_szUnit[0], "g");
}

} // namespace
} // namespace legacy::testing
