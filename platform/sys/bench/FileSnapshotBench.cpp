// The copy of a 23.7 MB file (a snapshot: copied, then compared with the
// file) beside one plain read of the file through the same pieces, for a
// file of data alone and for one whose every other mebibyte is a hole. The
// counters give the reads of the file and of the copy that one copy makes:
// the file's data are read twice and the copy's once.
#include <benchmark/benchmark.h>

#include "platform/sys/DataRuns.h"
#include "platform/sys/FileFaults.h"
#include "platform/sys/FileSnapshot.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr off_t kFileBytes = 23'700'000;
constexpr off_t kMiB = off_t{1} << 20;

enum class Layout { Data, Holes };

// The file, made once for each layout, and a folder for the copies.
class File {
public:
    explicit File(Layout layout)
    {
        ::mkdir(installation_.c_str(), 0700);
        const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        std::mt19937_64 random(7);
        std::vector<std::uint64_t> piece(static_cast<std::size_t>(kMiB) / sizeof(std::uint64_t));
        bool made = fd >= 0 && ::ftruncate(fd, kFileBytes) == 0;
        for (off_t at = 0; made && at < kFileBytes; at += kMiB) {
            if (layout == Layout::Holes && (at / kMiB) % 2 == 1) continue;
            for (std::uint64_t& word : piece) word = random();
            const std::size_t bytes = static_cast<std::size_t>(std::min(kMiB, kFileBytes - at));
            made = ::pwrite(fd, piece.data(), bytes, at) == static_cast<ssize_t>(bytes);
        }
        if (fd >= 0) ::close(fd);
        fd_ = made ? ::open(path_.c_str(), O_RDONLY | O_CLOEXEC) : -1;
        name_ = fd_ >= 0 ? std::filesystem::canonical(path_).string() : std::string();
    }
    ~File()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    int Descriptor() const { return fd_; }
    const std::string& Name() const { return name_; }
    const std::string& Installation() const { return installation_; }

private:
    beacon::testing::TempDir dir_;
    std::string path_ = dir_.File("file.kjf");
    std::string installation_ = dir_.File("installation");
    std::string name_;
    int fd_ = -1;
};

const File& FileOf(Layout layout)
{
    static const std::unique_ptr<File> data = std::make_unique<File>(Layout::Data);
    static const std::unique_ptr<File> holes = std::make_unique<File>(Layout::Holes);
    return layout == Layout::Data ? *data : *holes;
}

// One read of the file's data, through pieces of the snapshot's size.
void BM_PlainRead(benchmark::State& state)
{
    const File& file = FileOf(static_cast<Layout>(state.range(0)));
    if (file.Descriptor() < 0) return state.SkipWithError("the file was not made");
    std::vector<char> piece(platform::sys::FileSnapshot::kPieceBytes);
    double reads = 0;
    for (auto _ : state) {
        int error = platform::sys::ForEachDataRun(file.Descriptor(), kFileBytes, [&](off_t at, off_t to) {
            for (; at < to; ++reads) {
                const ssize_t got = ::pread(file.Descriptor(), piece.data(),
                                            static_cast<std::size_t>(std::min<off_t>(to - at, static_cast<off_t>(piece.size()))), at);
                if (got <= 0) return 1;
                at += got;
            }
            return 0;
        });
        if (error != 0) return state.SkipWithError("the file could not be read");
        benchmark::DoNotOptimize(piece.data());
    }
    state.counters["fileReads"] = benchmark::Counter(reads, benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}

// One snapshot of the file, its copy lying in the installation's folder.
void BM_Snapshot(benchmark::State& state)
{
    const File& file = FileOf(static_cast<Layout>(state.range(0)));
    if (file.Descriptor() < 0) return state.SkipWithError("the file was not made");
    beacon::testing::ScopedEnv root("BEACON_ROOT", file.Installation().c_str());
    double fileReads = 0, copyReads = 0;
    platform::sys::ScopedFileFault count([&](platform::sys::FileOperation operation, const std::string& from,
                                             const std::string&) -> DWORD {
        if (operation == platform::sys::FileOperation::Read) ++(from == file.Name() ? fileReads : copyReads);
        return ERROR_SUCCESS;
    });
    for (auto _ : state) {
        platform::sys::FileSnapshot snapshot;
        if (snapshot.TakeFrom(file.Descriptor()) != 0) return state.SkipWithError("the copy was refused");
    }
    state.counters["fileReads"] = benchmark::Counter(fileReads, benchmark::Counter::kAvgIterations);
    state.counters["copyReads"] = benchmark::Counter(copyReads, benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}

BENCHMARK(BM_PlainRead)->ArgName("holes")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Snapshot)->ArgName("holes")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
