// Shortcut items of the system data object over a real database: sequences
// one above the highest, items read back in sequence order with their kind,
// order and identifier, and only the kind checked.
#include "DatabaseFailures.h"
#include "OrviaServerFixture.h"

using namespace VELORVIADATALib;
using platform::com::ComPtr;

namespace VELORVIADATALib {

// Found by argument-dependent lookup from the test macros.
static bool operator==(const _S_MY_ORVIA_ITEM& a, const _S_MY_ORVIA_ITEM& b)
{
    // Takes in every field the tests set. A field left out here would let a wrong value pass
    // unnoticed when whole lists are compared.
    return a.nItemSequence == b.nItemSequence && a.eType == b.eType && a.nOrder == b.nOrder && a.nId == b.nId;
}

} // namespace VELORVIADATALib

namespace {

// Works on IMyOrvia of an initialized store. Add, All and Sequences go through the interface,
// while Execute and Rows reach the table behind it to check columns or provoke failures.
class ShortcutItemsTest : public OrviaData::testing::OrviaServerFixture {
protected:
    void SetUp() override
    {
        OrviaServerFixture::SetUp();
        store = InitializedStore();
        items = store.As<IMyOrvia>();
    }

    // The item goes in with sequence 0 and comes back with the assigned one, which is returned.
    std::int16_t Add(_E_SHORTCUT_BAR_ITEM type, std::int32_t order, std::int32_t id)
    {
        _S_MY_ORVIA_ITEM item{0, type, order, id};
        EXPECT_EQ(items->AddItem(&item), S_OK);
        return item.nItemSequence;
    }

    std::vector<_S_MY_ORVIA_ITEM> All()
    {
        _S_MY_ORVIA_ITEM* all = nullptr;
        std::int16_t count = -1;
        EXPECT_EQ(items->GetAllItems(&all, &count), S_OK);
        // Copied before the array is freed. The items hold no strings, so freeing the array is
        // enough, and an empty table gives null and 0, which make an empty vector.
        std::vector<_S_MY_ORVIA_ITEM> result(all, all + count);
        CoTaskMemFree(all);
        return result;
    }

    std::vector<std::int16_t> Sequences()
    {
        std::vector<std::int16_t> sequences;
        for (const auto& item : All()) sequences.push_back(item.nItemSequence);
        return sequences;
    }

    ComPtr<IOrvDataInit> store;
    ComPtr<IMyOrvia> items;
};

TEST_F(ShortcutItemsTest, ItemsComeBackInSequenceOrderWithTheirFields)
{
    // The order values 3, 1, 2 disagree with the sequences 1, 2, 3, so a list sorted by order
    // would fail. The unknown kind is accepted as well.
    EXPECT_EQ(Add(MOI_STATIC, 3, 40), 1);
    EXPECT_EQ(Add(MOI_DYNAMIC, 1, 12), 2);
    EXPECT_EQ(Add(MOI_UNKNOWN, 2, 0), 3);
    const std::vector<_S_MY_ORVIA_ITEM> expected = {
        {1, MOI_STATIC, 3, 40}, {2, MOI_DYNAMIC, 1, 12}, {3, MOI_UNKNOWN, 2, 0}};
    EXPECT_EQ(All(), expected);

    // The table's columns: sequence, kind, identifier, order.
    const auto rows = Rows("SELECT * FROM MY_ORVIA WHERE ItemSequence = 1");
    ASSERT_EQ(rows.size(), 1u);
    // The table keeps the identifier before the order, the reverse of the structure. The values 40
    // and 3 differ so that swapped columns would show.
    EXPECT_EQ(rows[0][1].toInt32(), MOI_STATIC);
    EXPECT_EQ(rows[0][2].toInt32(), 40);
    EXPECT_EQ(rows[0][3].toInt32(), 3);

    // Only the sequence is input. The other fields start with values unlike those stored, so each
    // must really be filled in.
    _S_MY_ORVIA_ITEM one{2, MOI_UNKNOWN, 0, 0};
    ASSERT_EQ(items->GetItem(&one), S_OK);
    EXPECT_EQ(one, expected[1]);
    _S_MY_ORVIA_ITEM missing{9, MOI_UNKNOWN, 0, 0};
    EXPECT_EQ(items->GetItem(&missing), E_ODT_RECORD_NOT_FOUND);
}

TEST_F(ShortcutItemsTest, SequencesAfterRemovals)
{
    using Seq = std::vector<std::int16_t>;
    for (int i = 0; i < 4; ++i) Add(MOI_STATIC, i + 1, i);
    const struct {
        const char* name;
        std::int16_t remove; // 0: remove all
        std::int16_t next;
        Seq after;
    } steps[] = {
        {"the highest is given again", 4, 4, {1, 2, 3, 4}},
        {"a gap in the middle stays", 2, 5, {1, 3, 4, 5}},
        {"a missing one is no error", 42, 6, {1, 3, 4, 5, 6}},
        {"after removing all, 1 again", 0, 1, {1}},
    };
    // Each step builds on the rows left by the one before. From 1 to 4, removing 4 frees it for
    // the next add; removing 2 leaves 4 as the highest, so 5 follows; removing the absent 42
    // changes nothing, so 6 follows; an emptied table starts at 1 again.
    for (const auto& s : steps) {
        EXPECT_EQ(s.remove ? items->RemoveItem(s.remove) : items->RemoveAllItems(), S_OK) << s.name;
        EXPECT_EQ(Add(MOI_DYNAMIC, 1, 1), s.next) << s.name;
        EXPECT_EQ(Sequences(), s.after) << s.name;
    }
}

TEST_F(ShortcutItemsTest, OnlyTheKindIsChecked)
{
    const struct {
        const char* name;
        _S_MY_ORVIA_ITEM item;
        _E_VALIDATION kind;
    } cases[] = {
        {"kind 3", {0, static_cast<_E_SHORTCUT_BAR_ITEM>(3), 1, 1}, DATA_ABOVE_LIMIT},
        {"kind -1", {0, static_cast<_E_SHORTCUT_BAR_ITEM>(-1), 1, 1}, DATA_BELOW_LIMIT},
        {"order and identifier far out", {-5, MOI_STATIC, 50000, -7}, DATA_VALID},
    };
    for (const auto& c : cases) {
        // A copy, because the calls take a pointer to a changeable item and AddItem writes the
        // sequence into it.
        _S_MY_ORVIA_ITEM item = c.item;
        _S_MY_ORVIA_ITEM_VALIDATION valid{};
        const HRESULT expected = c.kind == DATA_VALID ? S_OK : E_ODT_VALIDATION_ERR;
        EXPECT_EQ(items->ValidateMyOrviaItem(&item, &valid), expected) << c.name;
        EXPECT_EQ(valid.eType, c.kind) << c.name;
        EXPECT_EQ(valid.nItemSequence, DATA_VALID) << c.name;
        EXPECT_EQ(valid.nOrder, DATA_VALID) << c.name;
        EXPECT_EQ(valid.nId, DATA_VALID) << c.name;
        // Adding must agree with validating: the same item is refused or accepted by both.
        EXPECT_EQ(items->AddItem(&item), expected) << c.name;
    }
    // The sequence -5 that came with the item is ignored, and the two refused items used up no
    // number, so the accepted one gets 1.
    const std::vector<_S_MY_ORVIA_ITEM> stored = {{1, MOI_STATIC, 50000, -7}};
    EXPECT_EQ(All(), stored);

    _S_MY_ORVIA_ITEM_CRITERIA criteria{};
    ASSERT_EQ(items->GetValidationCriteria(&criteria), S_OK);
    EXPECT_EQ(criteria.intType.bApplicable, 1);
    EXPECT_EQ(criteria.intType.dMaxValue, 2);
    EXPECT_EQ(criteria.intItemSequence.bApplicable, 0);
    // The limits for order and identifier are published but do not stop an add: 50000 and -7 were
    // stored above. Only the kind's maximum of 2 is enforced, which is why 3 was refused.
    EXPECT_EQ(criteria.intOrder.dMaxValue, 9999);
    EXPECT_EQ(criteria.intId.dMinValue, 0);
}

// Replacing every item is one act: the new items under sequences from 1, or,
// when an item is refused (its kind, or the database part way through),
// every stored item as it was.
TEST_F(ShortcutItemsTest, ReplacingAllStoresEveryItemOrNone)
{
    // The two rows to be replaced hold sequences 1 and 2, so new items numbered from 1 show that
    // the old ones no longer count.
    Add(MOI_STATIC, 0, 7);
    Add(MOI_STATIC, 1, 8);
    std::vector<_S_MY_ORVIA_ITEM> next = {{0, MOI_DYNAMIC, 0, 12}, {0, MOI_STATIC, 1, 40}, {0, MOI_STATIC, 2, 41}};
    ASSERT_EQ(items->ReplaceAllItems(next.data(), std::int16_t(next.size())), S_OK);
    const std::vector<_S_MY_ORVIA_ITEM> stored = {
        {1, MOI_DYNAMIC, 0, 12}, {2, MOI_STATIC, 1, 40}, {3, MOI_STATIC, 2, 41}};
    EXPECT_EQ(All(), stored);

    // The first item is valid and the second is not, so storing items before all are checked would
    // leave a trace.
    std::vector<_S_MY_ORVIA_ITEM> badKind = {{0, MOI_STATIC, 0, 1}, {0, static_cast<_E_SHORTCUT_BAR_ITEM>(3), 1, 2}};
    EXPECT_EQ(items->ReplaceAllItems(badKind.data(), 2), E_ODT_VALIDATION_ERR);
    EXPECT_EQ(All(), stored);
    // The trigger lets a row into an empty table and refuses the next one. A replacement that has
    // already cleared the table thus fails at its second insert, and the old rows have to come
    // back.
    Execute("CREATE TRIGGER refuse BEFORE INSERT ON MY_ORVIA WHEN (SELECT count(*) FROM MY_ORVIA) >= 1 "
            "BEGIN SELECT RAISE(ABORT, 'refused part way'); END");
    EXPECT_EQ(items->ReplaceAllItems(next.data(), std::int16_t(next.size())), E_ODT_DATABASE_ERR);
    EXPECT_EQ(All(), stored);
    EXPECT_EQ(items->ReplaceAllItems(nullptr, 1), E_POINTER);
    // A null array is fine when the count is 0: the call then just empties the table, and with no
    // insert the trigger does not fire.
    EXPECT_EQ(items->ReplaceAllItems(nullptr, 0), S_OK);
    EXPECT_TRUE(All().empty());
}

TEST_F(ShortcutItemsTest, EmptyTableFailuresAndNullPointers)
{
    // Starts with a bogus pointer and a count of 3, so the empty result must be written by the
    // call and not merely left as it was.
    _S_MY_ORVIA_ITEM* all = reinterpret_cast<_S_MY_ORVIA_ITEM*>(1);
    std::int16_t count = 3;
    EXPECT_EQ(items->GetAllItems(&all, &count), S_OK);
    EXPECT_EQ(all, nullptr);
    EXPECT_EQ(count, 0);

    _S_MY_ORVIA_ITEM_VALIDATION valid{};
    EXPECT_EQ(items->AddItem(nullptr), E_POINTER);
    EXPECT_EQ(items->GetItem(nullptr), E_POINTER);
    EXPECT_EQ(items->GetAllItems(nullptr, &count), E_POINTER);
    EXPECT_EQ(items->ValidateMyOrviaItem(nullptr, &valid), E_POINTER);
    EXPECT_EQ(items->GetValidationCriteria(nullptr), E_POINTER);

    Execute("DROP TABLE MY_ORVIA");
    // A valid kind, so that AddItem gets past its check and fails on the missing table.
    _S_MY_ORVIA_ITEM item{0, MOI_STATIC, 1, 1};
    OrviaData::testing::ExpectDatabaseFailures(
        {
            {"Unable to add record in CMyOrvia::AddItem()", items->AddItem(&item)},
            {"Unable to retrieve records in CMyOrvia::GetAllItems()", items->GetAllItems(&all, &count)},
            {"Unable to retrieve record in CMyOrvia::GetItem()", items->GetItem(&item)},
            {"Error deleting record in CMyOrvia::RemoveItem()", items->RemoveItem(1)},
            {"Error deleting records in CMyOrvia::RemoveAllItems()", items->RemoveAllItems()},
        },
        [this] { return ErrorLog(); });
}

} // namespace
