// A file made by one user to replace another's, under any umask: every
// account of the computer opens the new file as it opened the one replaced,
// as the kernel answers its opens, and none opens it further. Where the
// replaced file's group cannot be given (not the maker's, or a medium that
// refuses it), only the accounts named in the case lose rights, each one
// of them an account that the file's group and others cannot let in
// without letting in one that the replaced file shut out.
#include "platform/sys/FileModes.h"
#include "platform/sys/WinError.h"

#include "testing/AsAccount.h"
#include "testing/RefusedCalls.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using beacon::testing::AsAccount;
using beacon::testing::FileCall;
using platform::sys::SetReplacingFileMode;

// The maker is a member of its own group and of kMakersOtherGroup.
constexpr uid_t kMaker = 1001;
constexpr gid_t kMakersGroup = 1001, kMakersOtherGroup = 100, kStrangersGroup = 1002, kFolderGroup = 1007;
constexpr gid_t kNoSetgid = static_cast<gid_t>(-1);

// Accounts besides the maker, each with its groups.
enum Account { OldOwner, OfTheOldGroup, OfTheMakersGroup, OfBoth, OfNeither, OfTheFolderGroup, kAccounts };
const char* const c_accountNames[] = {"the old owner",  "of the old group", "of the maker's group",
                                      "of both groups", "of neither",       "of the folder's group"};

std::pair<uid_t, std::vector<gid_t>> AccountOf(Account account, gid_t oldGroup)
{
    switch (account) {
    case OldOwner: return {1002, {kStrangersGroup}};
    case OfTheOldGroup: return {1003, {oldGroup}};
    case OfTheMakersGroup: return {1004, {kMakersGroup}};
    case OfBoth: return {1005, {oldGroup, kMakersGroup}};
    case OfNeither: return {1006, {1006}};
    default: return {1008, {kFolderGroup}};
    }
}

// What the kernel lets the account do with `file`: 1 read, 2 write.
int RightsOf(uid_t uid, const std::vector<gid_t>& groups, const std::string& file)
{
    return AsAccount(uid, groups, [&] {
        int rights = 0;
        for (const auto& [flags, right] : {std::pair{O_RDONLY, 1}, std::pair{O_WRONLY, 2}}) {
            const int fd = ::open(file.c_str(), flags | O_CLOEXEC);
            if (fd >= 0) rights |= right;
            if (fd >= 0) ::close(fd);
        }
        return rights;
    });
}

constexpr unsigned Lost(std::initializer_list<Account> accounts)
{
    unsigned set = 0;
    for (Account a : accounts) set |= 1u << a;
    return set;
}

struct ReplacedCase {
    const char* name;
    uid_t owner;
    gid_t group;
    mode_t mode;
    gid_t setgidFolder; // the group a setgid folder passes on, or kNoSetgid
    bool chownRefused;  // the medium refuses every change of owner (as for a group the maker is not in)
    unsigned lost;      // the accounts that lose rights (Lost)
};

void PrintTo(const ReplacedCase& c, std::ostream* os) { *os << c.name; }

class ReplacingFile : public ::testing::TestWithParam<ReplacedCase> {};

TEST_P(ReplacingFile, LetsInWhoeverOpenedTheReplacedOneAndNobodyMore)
{
    if (::geteuid() != 0) GTEST_SKIP() << "acting as other users needs root";
    const ReplacedCase& c = GetParam();
    beacon::testing::TempDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const std::string folder = dir.File("data");
    ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
    if (c.setgidFolder != kNoSetgid) {
        ASSERT_EQ(::chown(folder.c_str(), 0, c.setgidFolder), 0);
    }
    ASSERT_EQ(::chmod(folder.c_str(), c.setgidFolder != kNoSetgid ? 02777 : 0777), 0);
    const std::string replaced = folder + "/Beacon.db", copy = folder + "/Beacon.db.restore";
    ASSERT_EQ(::close(::open(replaced.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)), 0);
    ASSERT_EQ(::chown(replaced.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(::chmod(replaced.c_str(), c.mode), 0);
    int before[kAccounts];
    for (int a = 0; a < kAccounts; ++a) {
        const auto [uid, groups] = AccountOf(static_cast<Account>(a), c.group);
        before[a] = RightsOf(uid, groups, replaced);
        ASSERT_LT(before[a], 4);
    }
    const std::vector<gid_t> makersGroups{kMakersGroup, kMakersOtherGroup};
    for (const mode_t umask : {077, 022, 002}) {
        SCOPED_TRACE("umask " + std::to_string(umask));
        ::unlink(copy.c_str());
        const int made = AsAccount(kMaker, makersGroups, [&] {
            if (c.chownRefused && !beacon::testing::RefuseCalls({{FileCall::ChangeOwner, EPERM}})) return 5;
            ::umask(umask);
            const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0) return 3;
            ::close(fd);
            return SetReplacingFileMode(copy, replaced) == ERROR_SUCCESS ? 0 : 4;
        });
        ASSERT_EQ(made, 0);
        EXPECT_EQ(RightsOf(kMaker, makersGroups, copy), 3);
        for (int a = 0; a < kAccounts; ++a) {
            const auto [uid, groups] = AccountOf(static_cast<Account>(a), c.group);
            const int after = RightsOf(uid, groups, copy);
            SCOPED_TRACE(c_accountNames[a]);
            // Never more than before; as much unless the case says it is lost.
            EXPECT_EQ(after & ~before[a], 0) << "before " << before[a] << ", after " << after;
            if (c.lost & (1u << a)) {
                EXPECT_NE(after, before[a]);
            } else {
                EXPECT_EQ(after, before[a]);
            }
        }
    }
}

// Old groups: root's (0) and a stranger's (kStrangersGroup) the maker is
// not in, kMakersOtherGroup it is in.
const ReplacedCase c_replacedCases[] = {
    // Shared by its others bits: everyone keeps read and write.
    {"SharedByOthers", 0, 0, 0666, kNoSetgid, false, 0},
    {"ReadByOthers", 0, 0, 0644, kNoSetgid, false, 0},
    // The old group's members who are not the maker's fall among the
    // others, and the maker's group may hold them: each keeps what the
    // others had.
    {"GroupWritesOthersRead", 0, 0, 0664, kNoSetgid, false, Lost({OfTheOldGroup, OfBoth})},
    {"GroupOnly", 0, 0, 0660, kNoSetgid, false, Lost({OfTheOldGroup, OfBoth})},
    // A group shut out on purpose may be among the others and the maker's
    // group: the others can only be shut out too.
    {"GroupShutOut", 0, 0, 0606, kNoSetgid, false, Lost({OldOwner, OfTheMakersGroup, OfNeither, OfTheFolderGroup})},
    // A group of the maker's is given, and each keeps its rights.
    {"GroupGiven", 0, kMakersOtherGroup, 0660, kNoSetgid, false, 0},
    {"GroupShutOutGiven", 0, kMakersOtherGroup, 0606, kNoSetgid, false, 0},
    {"GroupWritesGiven", 0, kMakersOtherGroup, 0664, kNoSetgid, false, 0},
    // The same where the medium refuses the change of group.
    {"GroupRefused", 0, kMakersOtherGroup, 0660, kNoSetgid, true, Lost({OfTheOldGroup, OfBoth})},
    {"GroupShutOutRefused", 0, kMakersOtherGroup, 0606, kNoSetgid, true,
     Lost({OldOwner, OfTheMakersGroup, OfNeither, OfTheFolderGroup})},
    {"SharedByOthersRefused", 0, kMakersOtherGroup, 0666, kNoSetgid, true, 0},
    // Another user's file: its owner can be given by the superuser only;
    // it keeps what the others keep.
    {"AnotherUsersShared", 1002, kStrangersGroup, 0666, kNoSetgid, false, 0},
    {"AnotherUsersRead", 1002, kStrangersGroup, 0644, kNoSetgid, false, Lost({OldOwner})},
    {"AnotherUsersInAGroupGiven", 1002, kMakersOtherGroup, 0660, kNoSetgid, false, Lost({OldOwner})},
    // Its owner shut out: it must not come in among the others.
    {"OwnerShutOut", 1002, kStrangersGroup, 0066, kNoSetgid, false,
     Lost({OfTheOldGroup, OfTheMakersGroup, OfBoth, OfNeither, OfTheFolderGroup})},
    // A setgid folder gives its own group, one the maker may not be in.
    {"SetgidFolderShared", 0, 0, 0666, kFolderGroup, false, 0},
    {"SetgidFolderGroupWrites", 0, 0, 0664, kFolderGroup, false, Lost({OfTheOldGroup, OfBoth})},
    {"SetgidFolderOfTheOldGroup", 0, 0, 0660, 0, false, 0},
};

INSTANTIATE_TEST_SUITE_P(Modes, ReplacingFile, ::testing::ValuesIn(c_replacedCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A medium that keeps no owners nor modes (FAT, refusing with EPERM; FUSE
// without such calls, ENOSYS): the maker's file is given none, and needs
// only to be one it can write, whatever the replaced file's owner and group.
TEST(ReplacingFileOnAMediumWithoutModes, NeedsOnlyToBeWritable)
{
    if (::geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
    beacon::testing::TempDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    const std::string replaced = dir.WriteFile("Beacon.db", "old"), copy = dir.File("Beacon.db.restore");
    ASSERT_EQ(::chmod(replaced.c_str(), 0666), 0);
    for (const int refusal : {EPERM, ENOSYS}) {
        for (const mode_t made : {0666, 0444}) {
            SCOPED_TRACE(std::to_string(refusal) + " " + std::to_string(made));
            ::unlink(copy.c_str());
            const int answer = AsAccount(kMaker, {kMakersGroup, kMakersOtherGroup}, [&] {
                const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, made);
                if (fd < 0) return 3;
                ::close(fd);
                if (!beacon::testing::RefuseCalls({{FileCall::ChangeMode, refusal}, {FileCall::ChangeOwner, refusal}}))
                    return 5;
                ::umask(077);
                return SetReplacingFileMode(copy, replaced) == ERROR_SUCCESS ? 0 : 4;
            });
            // A copy marked read-only stays so there, and is told.
            EXPECT_EQ(answer, made == 0444 ? 4 : 0);
        }
    }
}

} // namespace
