// The hold's record beside a lock file: readable by whoever may open the
// database whatever the holder's umask, its write failing told by its own
// cause, and what ended processes of this workstation left beside it
// settled by the next claim here, while what another workstation left stays.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ReleaseWaitsOnATestClock.h"
#include "TempDir.h"
#include "platform/db/DatabaseHold.h"
#include "platform/db/DbError.h"
#include "platform/db/HolderRecord.h"
#include "platform/sys/FileFaults.h"
#include "platform/sys/ThisWorkstation.h"
#include "testing/ToldByAChild.h"

namespace {

namespace fs = std::filesystem;
using platform::db::DatabaseHold;
using platform::db::HolderRecord;

class DatabaseHoldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lock = dir.path() / "Beacon.lock";
        std::ofstream(lock).put('\0');
        record = HolderRecord::pathBeside(lock);
    }

    // A process that has ended (and was waited for).
    static int EndedProcess()
    {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(0);
        ::waitpid(child, nullptr, 0);
        return static_cast<int>(child);
    }
    // A record of a process of `machine` that has ended.
    static HolderRecord Ended(const std::string& machine, const std::string& workstation)
    {
        HolderRecord ended;
        ended.workstation = workstation;
        ended.machineId = machine;
        ended.bootId = platform::sys::ThisWorkstation().bootId;
        ended.pid = EndedProcess();
        ended.processStart = 3;
        ended.sinceUtc = 1765960000;
        ended.token = "0123456789abcdef0123456789abcdef";
        return ended;
    }
    static void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::trunc) << text; }
    // A claim whose record finds no room for its content (a full disk): made empty.
    std::shared_ptr<DatabaseHold> ClaimWithoutRoomForTheContent() const
    {
        const platform::sys::ScopedFileFault full([&](platform::sys::FileOperation operation, const std::string& from,
                                                      const std::string&) -> DWORD {
            return operation == platform::sys::FileOperation::Write && from.rfind(record.string(), 0) == 0
                       ? ERROR_DISK_FULL
                       : ERROR_SUCCESS;
        });
        return DatabaseHold::claim(lock);
    }
    std::vector<std::string> Beside() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.path() != lock) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    platform::db::testing::TempDir dir;
    fs::path lock, record;
};

// Made under a umask that lets nobody else read, the record is as readable
// as the lock file: by another user too, where this test may be one.
TEST_F(DatabaseHoldTest, TheRecordIsReadableByWhoeverMayReadTheLockFile)
{
    const struct {
        mode_t lockMode, recordMode;
    } cases[] = {{0644, 0644}, {0640, 0640}, {0604, 0604}, {0600, 0600}, {0666, 0644}};
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    const mode_t before = ::umask(077);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lockMode));
        ASSERT_EQ(::chmod(lock.c_str(), c.lockMode), 0);
        auto hold = DatabaseHold::claim(lock);
        struct stat st {};
        ASSERT_EQ(::stat(record.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.recordMode);
        if (::geteuid() == 0 && (c.lockMode & S_IROTH)) {
            // Another user (nobody) reads it.
            const pid_t child = ::fork();
            if (child == 0) {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
                const int fd = ::open(record.c_str(), O_RDONLY);
                ::_exit(fd >= 0 ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        hold->release();
    }
    ::umask(before);
}

// A file size limit cuts the record's write short, then refuses the rest:
// the start is told that cause, not an errno of some earlier call.
TEST_F(DatabaseHoldTest, AWriteCutShortIsToldByItsOwnCause)
{
    const std::string told = beacon::testing::ToldByAChild([&]() -> std::string {
        ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit {16, 16};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        errno = ENOENT; // what a call before the write left
        DatabaseHold::claim(lock);
        return "claimed";
    });
    EXPECT_NE(told.find(std::strerror(EFBIG)), std::string::npos) << told;
    EXPECT_EQ(told.find(std::strerror(ENOENT)), std::string::npos) << told;
    EXPECT_EQ(Beside(), std::vector<std::string>{});
}

// Who left a file beside the lock file: a process of this workstation
// that ended, another workstation, or a copy of this system made from the
// same image (this machine's identity, a name and a boot of its own).
enum class Maker { Here, Elsewhere, Clone };

// Another workstation whose clock is ahead of the share's or behind it: its
// refusal tells since when it holds and its last sign of life on the
// share's clock, the one before the other.
TEST_F(DatabaseHoldTest, SinceAndLastSignOfLifeAreToldOnTheSharesClock)
{
    for (const std::int64_t skew : {3600, -3600}) {
        SCOPED_TRACE(skew);
        HolderRecord other = Ended("elsewhere", "EXAM-ROOM");
        const std::int64_t now = std::time(nullptr);
        other.sinceUtc = now + skew;
        Write(record, other.text());
        struct statx made {};
        ASSERT_EQ(::statx(AT_FDCWD, record.c_str(), 0, STATX_BTIME | STATX_MTIME, &made), 0);
        EXPECT_THROW(DatabaseHold::claim(lock), platform::db::DbError);
        const auto refused = DatabaseHold::lastRefusal(lock);
        ASSERT_TRUE(refused);
        for (const DatabaseHold::Finding& found : {*refused, DatabaseHold::inspect(lock)}) {
            EXPECT_EQ(found.lastSignUtc, made.stx_mtime.tv_sec);
            if (made.stx_mask & STATX_BTIME) {
                EXPECT_EQ(found.record.sinceUtc, made.stx_btime.tv_sec);
            }
            EXPECT_LE(found.record.sinceUtc, found.lastSignUtc);
        }
        fs::remove(record);
    }
}

// What a claim finds beside the lock file, left by a process that ended.
struct Left {
    const char* name;
    Maker maker;
    const char* file;   // the name beside the record, after "Beacon.lock.holder"; "" for the record itself
    bool whole;         // the file holds the record; else it is empty
    bool secondName;    // an empty record keeps the name it was made under beside it
    bool settled;       // the claim settles it and holds; else what was left stays
};

class LeftBeside : public DatabaseHoldTest, public ::testing::WithParamInterface<Left> {};

TEST_P(LeftBeside, IsSettledWhenThisWorkstationLeftIt)
{
    const Left& c = GetParam();
    const auto self = platform::sys::ThisWorkstation();
    HolderRecord ended = c.maker == Maker::Elsewhere ? Ended("elsewhere", "EXAM-ROOM")
                                                     : Ended(self.machineId, c.maker == Maker::Here ? self.name : "COPY");
    if (c.maker == Maker::Clone) ended.bootId = "its-own-boot";
    const fs::path left = record.string() + (std::string(c.file) == ".new-" ? ".new-" + ended.nameMark() : c.file);
    Write(left, c.whole ? ended.text() : "");
    if (c.secondName) fs::create_hard_link(left, record.string() + ".new-" + ended.nameMark());
    const std::vector<std::string> before = Beside();
    const bool isRecord = left == record;
    if (!c.settled && isRecord) {
        EXPECT_THROW(DatabaseHold::claim(lock), platform::db::DbError);
        EXPECT_EQ(Beside(), before);
        return;
    }
    auto hold = DatabaseHold::claim(lock);
    EXPECT_EQ(hold->settled().empty(), !c.settled) << hold->settled();
    std::vector<std::string> expected{"Beacon.lock.holder"};
    if (!c.settled) {
        expected = before;
        expected.push_back("Beacon.lock.holder");
        std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(Beside(), expected);
    hold->release();
    expected.erase(std::find(expected.begin(), expected.end(), "Beacon.lock.holder"));
    EXPECT_EQ(Beside(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeftBeside,
    ::testing::Values(
        Left{"WholeRecord", Maker::Here, "", true, false, true},
        Left{"EmptyRecordWithItsSecondName", Maker::Here, "", false, true, true},
        Left{"NameItWasMadeUnder", Maker::Here, ".new-", true, false, true},
        Left{"NameItWasMadeUnderCutEmpty", Maker::Here, ".new-", false, false, true},
        Left{"RecordMovedAsideToGo", Maker::Here, ".gone-0011", true, false, true},
        Left{"EmptyRecordMovedAsideWithItsSecondName", Maker::Here, ".gone-0022", false, true, true},
        Left{"AnotherWorkstationsWholeRecord", Maker::Elsewhere, "", true, false, false},
        Left{"AnotherWorkstationsEmptyRecordWithItsSecondName", Maker::Elsewhere, "", false, true, false},
        // Another workstation's record is gone once this claim's is in place: what it left goes.
        Left{"AnotherWorkstationsNameItWasMadeUnder", Maker::Elsewhere, ".new-", false, false, true},
        Left{"AnotherWorkstationsRecordMovedAside", Maker::Elsewhere, ".gone-0033", true, false, true},
        Left{"ACopysEmptyRecordWithItsSecondName", Maker::Clone, "", false, true, false},
        Left{"ACopysWholeRecord", Maker::Clone, "", true, false, false},
        Left{"ACopysNameItWasMadeUnder", Maker::Clone, ".new-", false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty record made in place (a share refusing hard links) that its
// maker left so (a crash before it wrote the content), with the name it was
// first made under still beside it, holding the record whole: another
// workstation is told who holds the database by that name, and the files
// stay as they are.
TEST_F(DatabaseHoldTest, AnEmptyRecordMadeInPlaceIsToldByTheNameItWasFirstMadeUnder)
{
    const HolderRecord other = Ended("elsewhere", "EXAM-ROOM");
    Write(record, "");
    Write(record.string() + ".new-" + other.nameMark(), other.text());
    const std::vector<std::string> before = Beside();
    try {
        DatabaseHold::claim(lock);
        ADD_FAILURE() << "claimed";
    } catch (const platform::db::DbError& e) {
        EXPECT_NE(std::string(e.what()).find("held by workstation 'EXAM-ROOM'"), std::string::npos) << e.what();
    }
    const auto found = DatabaseHold::inspect(lock);
    EXPECT_EQ(found.holder, DatabaseHold::Holder::AnotherWorkstation) << found.cause;
    EXPECT_EQ(found.record.workstation, "EXAM-ROOM");
    EXPECT_EQ(Beside(), before);
}

// What the name of a record made without content (on a full disk) shows
// on a share that gives each name of a file its own inode (sshfs): another
// file than the one its second name opened, empty; beside it, maybe,
// another's claim being made now, or another's record in its place.
struct NameOwnInode {
    const char* name;
    bool anothersWholeRecord; // in the record's place; else an empty file
    bool anothersClaimBeside; // another's empty name of a record being made
    bool ours;                // told as the hold's own
    bool lost;                // told lost for good
};

void PrintTo(const NameOwnInode& c, std::ostream* os) { *os << c.name; }

class RecordNameWithItsOwnInode : public DatabaseHoldTest, public ::testing::WithParamInterface<NameOwnInode> {};

// The hold is told as its own by what the record holds and by the name that
// marks it, not by inode numbers alone: it goes on, and its release removes
// the record and that name, so the next start holds without asking.
TEST_P(RecordNameWithItsOwnInode, IsToldByWhatItHoldsAndTheNameThatMarksIt)
{
    const NameOwnInode& c = GetParam();
    const auto hold = ClaimWithoutRoomForTheContent();
    ASSERT_FALSE(hold->recordWhole());
    const HolderRecord other = Ended("elsewhere", "EXAM-ROOM");
    fs::remove(record);
    Write(record, c.anothersWholeRecord ? other.text() : "");
    const fs::path claimBeside = record.string() + ".new-" + other.nameMark();
    if (c.anothersClaimBeside) Write(claimBeside, "");
    EXPECT_EQ(hold->stillOurs(), c.ours);
    EXPECT_EQ(hold->lost(), c.lost);
    if (c.anothersWholeRecord) return;
    // Another's claim goes (it found the record there): the hold is told its own again.
    fs::remove(claimBeside);
    EXPECT_TRUE(hold->stillOurs());
    hold->release();
    EXPECT_EQ(Beside(), std::vector<std::string>{});
    auto next = DatabaseHold::claim(lock);
    EXPECT_TRUE(next->settled().empty()) << next->settled();
    next->release();
}

// ... and where the share stays down through all of the release's tries,
// the record stays with the name that marks it: the next start here
// settles both without asking.
TEST_F(DatabaseHoldTest, ARecordWithoutContentThatExitCouldNotRemoveIsSettledByTheNextStart)
{
    const auto hold = ClaimWithoutRoomForTheContent();
    fs::remove(record);
    Write(record, "");
    const std::vector<std::string> held = Beside();
    {
        const platform::db::testing::ReleaseWaitsOnATestClock waits;
        DatabaseHold::failLooks([] { return EIO; });
        hold->release();
        DatabaseHold::failLooks(nullptr);
    }
    EXPECT_NE(hold->leftInPlace().find(std::strerror(EIO)), std::string::npos) << hold->leftInPlace();
    EXPECT_EQ(Beside(), held);
    auto next = DatabaseHold::claim(lock);
    EXPECT_FALSE(next->settled().empty());
    EXPECT_EQ(Beside(), std::vector<std::string>{"Beacon.lock.holder"});
    next->release();
    EXPECT_EQ(Beside(), std::vector<std::string>{});
}

// The share fails each read of the record that Exit moved aside to look at
// for a while (every look at the record before it answers): the record is
// put back, never taken for another's, and removed once the share answers.
TEST_F(DatabaseHoldTest, AnExitWhoseReadOfTheMovedRecordFailsRemovesItOnceTheShareAnswers)
{
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "whole" : "made without content");
        const auto hold = whole ? DatabaseHold::claim(lock) : ClaimWithoutRoomForTheContent();
        static std::atomic<int> looks;
        looks = 0;
        {
            const platform::db::testing::ReleaseWaitsOnATestClock waits;
            DatabaseHold::failLooks([] { return ++looks % 2 == 0 && looks < 10 ? EIO : 0; });
            hold->release();
            DatabaseHold::failLooks(nullptr);
        }
        EXPECT_GE(looks, 10); // it looked again past the failing reads
        EXPECT_EQ(hold->leftInPlace(), "");
        EXPECT_EQ(Beside(), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordNameWithItsOwnInode,
                         ::testing::Values(NameOwnInode{"Empty", false, false, true, false},
                                           NameOwnInode{"EmptyWithAnothersClaimBeside", false, true, false, false},
                                           NameOwnInode{"AnothersRecordInItsPlace", true, false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A record's identity as a part of a file name reads back, whatever its machine and boot are called.
TEST(HolderNameMark, ReadsBack)
{
    for (const std::string& machine : {std::string("0123456789abcdef"), std::string("test-FRONT.DESK 2"),
                                       std::string("%2e/\\:*"), std::string()}) {
        SCOPED_TRACE(machine);
        HolderRecord record;
        record.machineId = machine;
        record.bootId = "6c1b0a9e-1111-2222-3333-444455556666";
        record.pid = 4711;
        record.processStart = 123456789;
        record.token = "00112233445566778899aabbccddeeff";
        record.workstation = "FRONT-DESK." + machine;
        const std::string mark = record.nameMark();
        EXPECT_EQ(mark.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_%."),
                  std::string::npos)
            << mark;
        const auto read = HolderRecord::fromNameMark(mark);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->machineId, machine);
        EXPECT_EQ(read->bootId, record.bootId);
        EXPECT_EQ(read->pid, 4711);
        EXPECT_EQ(read->processStart, 123456789u);
        EXPECT_EQ(read->token, record.token);
        EXPECT_EQ(read->workstationMark, HolderRecord::workstationMarkOf(record.workstation));
        // The earlier form, without the workstation's mark, reads back without it.
        const auto earlier = HolderRecord::fromNameMark(mark.substr(0, mark.rfind('.')));
        ASSERT_TRUE(earlier);
        EXPECT_EQ(earlier->token, record.token);
        EXPECT_EQ(earlier->workstationMark, "");
    }
    EXPECT_NE(HolderRecord::workstationMarkOf("FRONT-DESK"), HolderRecord::workstationMarkOf("FRONT-DESK-2"));
    for (const char* damaged : {"", "a.b.c.d", "m.b.12x.1.t", "m.b.1.1.", "m%2.b.1.1.t", "m.b.1.1.t.extra",
                                 "m.b.1.1.t.0123456789abcdeF", "m.b.1.1.t.0123456789abcdef.x"})
        EXPECT_FALSE(HolderRecord::fromNameMark(damaged)) << damaged;
}

} // namespace
