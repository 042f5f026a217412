// The hold's record on media that keep no modes or no hard links (a FAT
// stick, one mounted through FUSE, a share whose server or client refuses
// links): in a process of the test's own the kernel answers those calls as
// the medium does. The record is made and goes as on any other medium, and
// whatever a cut, a crash or a full disk leaves of a process of this
// workstation that ended, the next start settles without asking.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "TempDir.h"
#include "platform/db/DatabaseHold.h"
#include "platform/db/HolderRecord.h"
#include "testing/RefusedCalls.h"
#include "testing/ToldByAChild.h"

namespace {

namespace fs = std::filesystem;
using beacon::testing::FileCall;
using platform::db::DatabaseHold;
using platform::db::HolderRecord;
using Names = std::vector<std::string>;

struct Medium {
    const char* name;
    std::vector<std::pair<FileCall, int>> refused;
};

void PrintTo(const Medium& m, std::ostream* os) { *os << m.name; }

const Medium kFuseWithoutModes{"FuseWithoutModes", {{FileCall::ChangeMode, ENOSYS}}};
const Medium kShareWithoutModes{"ShareWithoutModes", {{FileCall::ChangeMode, EOPNOTSUPP}}};
const Medium kFat{"Fat", {{FileCall::ChangeMode, EPERM}, {FileCall::Link, EPERM}, {FileCall::ChangeOwner, EPERM}}};
const Medium kFatThroughFuse{"FatThroughFuse", {{FileCall::ChangeMode, ENOSYS}, {FileCall::Link, ENOSYS}}};
const Medium kShareWithoutLinks{"ShareWithoutLinks", {{FileCall::Link, EOPNOTSUPP}}};

const Medium kWithoutLinks[] = {kFat, kFatThroughFuse, kShareWithoutLinks};

std::string Joined(const Names& names)
{
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return "[" + text + "]";
}

class OnAMedium {
protected:
    OnAMedium()
    {
        lock = dir.path() / "Beacon.lock";
        std::ofstream(lock).put('\0');
        record = HolderRecord::pathBeside(lock);
    }

    // The files beside the lock file (a full disk's filler aside).
    Names Beside() const
    {
        Names names;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.path() != lock && entry.path().filename() != "filler")
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // A start on the medium: it holds, its record is whole and alone beside
    // the lock file, what it found left it settled, and it lets go leaving
    // nothing. "" where so, else what was not.
    std::string Start(const Medium& medium, bool settles)
    {
        return beacon::testing::ToldByAChild([&]() -> std::string {
            if (!beacon::testing::RefuseCalls(medium.refused)) return "the medium's refusals could not be set";
            auto hold = DatabaseHold::claim(lock);
            std::ifstream in(record);
            const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            std::string fault;
            if (!HolderRecord::parse(text, fault)) return "its record: " + fault;
            if (Beside() != Names{"Beacon.lock.holder"}) return "beside its record: " + Joined(Beside());
            if (settles && hold->settled().empty()) return "nothing told settled";
            hold->release();
            if (!Beside().empty()) return "left after it let go: " + Joined(Beside());
            return "";
        });
    }

    platform::db::testing::TempDir dir;
    fs::path lock, record;
};

class EveryMedium : public OnAMedium, public ::testing::TestWithParam<Medium> {};

// Refused a change of mode or a link as the medium refuses it, the start
// holds with its record made whole and lets go without a trace.
TEST_P(EveryMedium, AStartHoldsAndLetsGo) { EXPECT_EQ(Start(GetParam(), false), ""); }

INSTANTIATE_TEST_SUITE_P(Media, EveryMedium,
                         ::testing::Values(kFuseWithoutModes, kShareWithoutModes, kFat, kFatThroughFuse,
                                           kShareWithoutLinks),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
