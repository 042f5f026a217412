// Operators, databases, group templates and patient locks, through the
// gateway and the user object.
#include <cstring>

#include "LegacyServerFixture.h"

namespace legacy::testing {
namespace {

using namespace JXCOMOBJLib;
using platform::com::ComPtr;

// The tests share one helper for the gateway's operator list. The rest of their checks read the
// tables or the registry directly, so a wrong write is not hidden by the reading side.
class UsersAndLocksTest : public LegacyServerFixture {
protected:
    // Returns the listed IDs in the gateway's order. The count starts at -1, so a call that leaves
    // it alone runs no loop and skips the null check. EXPECT is used because the ASSERT macros
    // need a function that returns void.
    std::vector<LONG> UserIds()
    {
        tagUSERDATA1* list = nullptr;
        LONG count = -1;
        EXPECT_EQ(gateway->GetUserList(&list, &count), S_OK);
        std::vector<LONG> ids;
        for (LONG i = 0; i < count; ++i) ids.push_back(list[i].m_lID);
        if (count == 0) {
            EXPECT_EQ(list, nullptr);
        }
        // The caller frees the list; for an empty list the pointer is null, which CoTaskMemFree
        // accepts.
        CoTaskMemFree(list);
        return ids;
    }
};

TEST_F(UsersAndLocksTest, ListsLeaveOutReservedAndDeletedOperators)
{
    // Of UIDs 0 to 4 in LPUSERS, 0 and 1 are the reserved rows and 4 carries the deleted mark,
    // which leaves 2 and 3.
    EXPECT_EQ(UserIds(), (std::vector<LONG>{2, 3}));
    // Only the reserved rows 0 and 1 stay, so the list is empty although the table is not.
    Exec(TableFile("LPUSERS", true), "DELETE FROM LPUSERS WHERE UID > 1");
    EXPECT_EQ(UserIds(), std::vector<LONG>{});
    // Fewer than the two reserved rows: still an empty list, never a huge one.
    Exec(TableFile("LPUSERS", true), "DELETE FROM LPUSERS WHERE UID = 1");
    EXPECT_EQ(UserIds(), std::vector<LONG>{});
}

TEST_F(UsersAndLocksTest, DeletingAnOperatorKeepsTheRowAndFreesTheName)
{
    LONG exists = -1;
    // The first argument is the operator who asks: for operator 2 the name is taken, as it belongs
    // to operator 3.
    EXPECT_EQ(gateway->UserNameExists(2, const_cast<char*>("kohara"), &exists), S_OK);
    EXPECT_EQ(exists, 1);
    ASSERT_EQ(gateway->DeleteUser(3), S_OK);
    tagUSERDATA1 user{};
    ASSERT_EQ(gateway->GetUserData1(3, &user), S_OK);
    // Deletion marks the row and empties log-on name and password, but keeps the last name, so the
    // operator can still be read by ID.
    EXPECT_EQ(user.m_bDeleted, 1);
    EXPECT_STREQ(user.m_szUserName, "");
    EXPECT_STREQ(user.m_szPassWord, "");
    EXPECT_STREQ(user.m_szLastName, "O'Hara");
    // The same question as before now gives 0, since the emptied log-on name no longer matches.
    EXPECT_EQ(gateway->UserNameExists(2, const_cast<char*>("kohara"), &exists), S_OK);
    EXPECT_EQ(exists, 0);
    EXPECT_EQ(UserIds(), std::vector<LONG>{2});
}

TEST_F(UsersAndLocksTest, NameChecksFoldCaseAndSkipTheOwnRow)
{
    // The struct members are Windows-1252 bytes. ID 9 has no row, so it leaves out nobody; ID 2 is
    // the row that holds the name, so its own match does not count. In the last case "Weiss" fits
    // by folding, but "Gunter" has a plain u and differs from "Günter".
    const struct {
        LONG id;
        const char* last;
        const char* first;
        LONG answer;
    } names[] = {
        {9, "WEISS", "G\xDCNTER", 1}, // "Weiß", "Günter" by full case folding
        {2, "Wei\xDF", "G\xFCnter", 0},
        {9, "Weiss", "Gunter", 0},
    };
    for (const auto& c : names) {
        LONG exists = -1;
        EXPECT_EQ(gateway->UserWithSameNameExists(c.id, const_cast<char*>(c.last), const_cast<char*>(c.first), &exists),
                  S_OK);
        EXPECT_EQ(exists, c.answer) << c.last;
    }
    LONG exists = -1;
    EXPECT_EQ(gateway->UserNameExists(9, const_cast<char*>("GWEISS"), &exists), S_OK);
    EXPECT_EQ(exists, 0); // log-on names count case
    // Operator 4 is marked deleted, yet its row still counts as existing.
    EXPECT_EQ(gateway->UserExists(4, &exists), S_OK);
    EXPECT_EQ(exists, 1);
    tagUSERDATA1 user{};
    EXPECT_EQ(gateway->GetUserData1ByUserName(const_cast<char*>("gweiss"), &user), S_OK);
    EXPECT_EQ(user.m_lID, 2);
    EXPECT_STREQ(user.m_szLastName, "Wei\xDF");
}

TEST_F(UsersAndLocksTest, UserObjectStoresAddressOnlyWhenLoaded)
{
    auto user = Create<IUser>("LorantPro.User");
    user->SetID(2, gateway.Get());
    tagUSERDATA1* data = nullptr;
    // The pointer leads into the user object's own data: what is copied through it below is what
    // StoreUser writes.
    user->GetUserData1(&data);
    std::strcpy(data->m_szTitle, "Prof.");
    IUser* u = user.Get();
    ASSERT_EQ(gateway->StoreUser(&u), S_OK);
    // The city changes behind the object's back. Its address part has not been loaded, so the next
    // store must leave the new city alone; a store of blank address fields would lose "Bonn".
    Exec(TableFile("LPUSERS", true), "UPDATE LPUSERS SET City = 'Bonn' WHERE UID = 2");
    ASSERT_EQ(gateway->StoreUser(&u), S_OK);
    EXPECT_EQ(Value(TableFile("LPUSERS", true), "SELECT Title || '/' || City FROM LPUSERS WHERE UID = 2"), "Prof./Bonn");

    tagUSERDATA2* address = nullptr;
    // This call loads the address from the table, and from here on StoreUser writes it too.
    user->GetUserData2(&address);
    EXPECT_STREQ(address->m_szCity, "Bonn");
    std::strcpy(address->m_szCity, "K\xF6ln");
    ASSERT_EQ(gateway->StoreUser(&u), S_OK);
    EXPECT_EQ(Value(TableFile("LPUSERS", true), "SELECT City FROM LPUSERS WHERE UID = 2"), "Köln");
    USHORT flags = 0;
    user->GetFlags(&flags);
    EXPECT_EQ(flags, UDATA1 | UDATA2);
    // A new ID clears both flags, so data loaded for operator 2 does not count as loaded for
    // operator 3.
    user->SetID(3, gateway.Get());
    user->GetFlags(&flags);
    EXPECT_EQ(flags, 0);
}

TEST_F(UsersAndLocksTest, DatabasesAndGroupTemplates)
{
    tagDATABASE database{};
    ASSERT_EQ(gateway->GetDatabaseByName(const_cast<char*>("Clinic"), &database), S_OK);
    EXPECT_EQ(database.m_lID, 7);
    tagDATABASE added{8, 2, "Second", "Zweite Datenbank", 0, 1};
    ASSERT_EQ(gateway->InsertDatabase(&added), S_OK);
    tagDATABASE* list = nullptr;
    LONG count = 0;
    ASSERT_EQ(gateway->GetDatabaseList(&list, &count), S_OK);
    ASSERT_EQ(count, 2);
    // The added database follows Clinic in the list, and the last value of its initializer, 1,
    // comes back as the guest flag.
    EXPECT_EQ(list[1].m_bGuest, 1);
    CoTaskMemFree(list);
    LONG exists = -1;
    ASSERT_EQ(gateway->InsertUseDB(8, 3), S_OK);
    EXPECT_EQ(gateway->UseDBEntryExists(8, 3, &exists), S_OK);
    EXPECT_EQ(exists, 1);
    // The entry is removed by database ID alone, without naming the operator.
    EXPECT_EQ(gateway->DeleteUseDB(8), S_OK);
    EXPECT_EQ(gateway->UseDBEntryExists(8, 3, &exists), S_OK);
    EXPECT_EQ(exists, 0);

    char report[256] = "", templ[256] = "";
    char* pReport = report;
    char* pTempl = templ;
    ASSERT_EQ(gateway->GetGroup(&pReport, &pTempl, 1), S_OK);
    EXPECT_STREQ(report, "Standard report");
    EXPECT_STREQ(templ, "Letter.dot");
    // A template name of 300 characters does not fit the 256-byte buffer. The call must then fail
    // before it touches the report buffer, so the caller never gets half an answer.
    Exec(TableFile("GROUPREP", true), "UPDATE GROUPREP SET DocTemplate = '" + std::string(300, 'x') + "'");
    std::strcpy(report, "kept");
    EXPECT_EQ(gateway->GetGroup(&pReport, &pTempl, 1), S_FALSE);
    EXPECT_STREQ(report, "kept");
}

TEST_F(UsersAndLocksTest, ASecondLockIsRefusedAndUnlockingFreesThePatient)
{
    auto first = Create<IPatient>("LorantPro.Patient");
    first->SetID(1, gateway.Get());
    ASSERT_EQ(first->LockIt(2, 1), S_OK);
    DWORD slot = 0;
    // A successful lock also leaves the patient's ID in the workstation's registry slot;
    // 0xFFFFFFFF there means the slot is free.
    ASSERT_EQ(platform::registry::RegGetDword(HKEY_LOCAL_MACHINE, kLegacySettingsKey, "LockID1", slot), ERROR_SUCCESS);
    EXPECT_EQ(slot, 1u);

    auto second = Create<IPatient>("LorantPro.Patient");
    second->SetID(1, gateway.Get());
    // The refusal is S_FALSE, which the SUCCEEDED macro counts as success, so callers must compare
    // with S_OK.
    EXPECT_EQ(second->LockIt(3, 0), S_FALSE);
    EXPECT_EQ(Value(TableFile("LOCKS", true), "SELECT UserID FROM LOCKS WHERE ID = 1"), "2");

    ASSERT_EQ(first->UnlockIt(), S_OK);
    EXPECT_EQ(Value(TableFile("LOCKS", true), "SELECT COUNT(*) FROM LOCKS"), "0");
    ASSERT_EQ(platform::registry::RegGetDword(HKEY_LOCAL_MACHINE, kLegacySettingsKey, "LockID1", slot), ERROR_SUCCESS);
    EXPECT_EQ(slot, 0xFFFFFFFFu);
    EXPECT_EQ(second->LockIt(3, 0), S_OK);
    // The patient is now locked through the second object. If this unlock went by patient ID
    // alone, it would remove the lock of operator 3.
    EXPECT_EQ(first->UnlockIt(), S_OK); // holds nothing: nothing happens
    EXPECT_EQ(Value(TableFile("LOCKS", true), "SELECT UserID FROM LOCKS WHERE ID = 1"), "3");
}

TEST_F(UsersAndLocksTest, UnlockingTheWorkstationsSlots)
{
    tagLOCKINFO lock{2, 3, 0, 2};
    ASSERT_EQ(gateway->LockPatient(&lock), S_OK);
    platform::registry::RegPutDword(HKEY_LOCAL_MACHINE, kLegacySettingsKey, "LastUser", 3);
    platform::registry::RegPutDword(HKEY_LOCAL_MACHINE, kLegacySettingsKey, "LockID1", 0xFFFFFFFFu);
    // Without a lock info the gateway has to find the lock from the registry values. LockID1 was
    // just set to free, so the lock is found through the other slot.
    ASSERT_EQ(gateway->UnlockPatient(nullptr), S_OK);
    EXPECT_EQ(Value(TableFile("LOCKS", true), "SELECT COUNT(*) FROM LOCKS"), "0");
    ASSERT_EQ(gateway->UnlockPatient(nullptr), S_OK); // both slots free: nothing to do
}

} // namespace
} // namespace legacy::testing
