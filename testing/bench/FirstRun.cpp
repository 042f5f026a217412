/*
 * Runs a piece of registered work in a newly started copy of the running program and carries its
 * cost back through a pipe. The parent starts the copy with a flag naming the run; the copy finds
 * that name in the map of registered runs, does the work and prints one line of figures, which the
 * parent parses. Both sides share the flag, the cost mark and the order of the figures, so these
 * must change together. Negative seconds mean failure all the way through.
 */
#include "testing/bench/FirstRun.h"

#include "platform/sys/ProcessMemory.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string_view>

extern char** environ;

namespace beacon::bench {

namespace {

constexpr std::string_view kRunFlag = "--beacon_first_run=";
constexpr std::string_view kCostMark = "first-run cost: ";

std::map<std::string, FirstRun>& Runs()
{
    // Made on first use, so registrations during static initialisation work whichever source file
    // is initialised first.
    static std::map<std::string, FirstRun> runs;
    return runs;
}

// What a started program wrote to its standard output.
std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    // Zero is the end of the pipe; an interrupted read is tried again, and another error ends with
    // the text read so far.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR) break;
    }
    return text;
}

} // namespace

FirstRunCost TimeWork(const std::function<bool()>& work)
{
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    const bool done = work();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::getrusage(RUSAGE_SELF, &after);
    const auto cpu = [](const rusage& u) {
        return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
               static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    // The peak stays 0 here; RunRequestedFirstRun prints the process's own figure instead.
    return {done ? seconds : -1, cpu(after) - cpu(before), after.ru_minflt - before.ru_minflt};
}

bool RegisterFirstRun(const std::string& name, FirstRun run)
{
    // A name already taken keeps its first run, and the result is false.
    return Runs().emplace(name, std::move(run)).second;
}

FirstRunCost RunFirstInNewProcess(const std::string& name, const std::vector<std::string>& arguments,
                                  std::string& error)
{
    std::vector<std::string> texts{"/proc/self/exe", std::string(kRunFlag) + name};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    // These pointers lead into `texts`, which must not change until the process is started.
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) {
        error = "no pipe for the run's process";
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // Reading to the end comes before waiting: a child with more output than the pipe holds would
    // otherwise block and never exit. The end comes only because the parent has closed its own
    // writing end.
    const std::string output = spawned == 0 ? ReadAll(out[0]) : std::string();
    ::close(out[0]);
    if (spawned != 0) {
        error = "the run's process did not start";
        return {};
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The last mark counts, since the work may print text of its own before the cost line.
    const std::size_t mark = output.rfind(kCostMark);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || mark == std::string::npos) {
        error = "the first run of " + name + " failed: " + output;
        return {};
    }
    FirstRunCost cost;
    char* rest = nullptr;
    // Each call starts where the last one stopped: "0.012500000 0.011000 340 5242880" gives
    // seconds, processor seconds, pages and peak bytes.
    cost.seconds = std::strtod(output.c_str() + mark + kCostMark.size(), &rest);
    cost.cpuSeconds = std::strtod(rest, &rest);
    cost.firstTouchPages = std::strtol(rest, &rest, 10);
    cost.peakBytes = std::strtod(rest, nullptr);
    return cost;
}

void TimeFirstRun(benchmark::State& state, const std::string& name, const std::vector<std::string>& arguments)
{
    for (auto _ : state) {
        std::string error;
        const FirstRunCost cost = RunFirstInNewProcess(name, arguments, error);
        if (cost.seconds < 0) {
            state.SkipWithError(error.c_str());
            break;
        }
        // Counts as the measured time only under UseManualTime, which FirstRuns sets.
        state.SetIterationTime(cost.seconds);
        state.counters["cpu ms"] = cost.cpuSeconds * 1000;
        state.counters["first-touch pages"] = static_cast<double>(cost.firstTouchPages);
        state.counters["peak"] = benchmark::Counter(cost.peakBytes, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
    }
}

void FirstRuns(benchmark::internal::Benchmark* benchmark)
{
    benchmark->UseManualTime()
        ->Iterations(1)
        ->Repetitions(5)
        ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
        ->Unit(benchmark::kMillisecond);
}

bool RunRequestedFirstRun(int argc, char** argv, int& exitCode)
{
    // The flag is recognised only as the first argument; what follows it goes to the run
    // unchanged.
    if (argc < 2 || std::string_view(argv[1]).substr(0, kRunFlag.size()) != kRunFlag) return false;
    const std::string name(argv[1] + kRunFlag.size());
    const auto run = Runs().find(name);
    std::string error;
    FirstRunCost cost;
    if (run == Runs().end()) error = "no first run named " + name;
    else cost = run->second(std::vector<std::string>(argv + 2, argv + argc), error);
    if (cost.seconds < 0) {
        std::printf("%s\n", error.empty() ? "the work failed" : error.c_str());
        exitCode = 1;
    } else {
        std::printf("%.*s%.9f %.6f %ld %.0f\n", static_cast<int>(kCostMark.size()), kCostMark.data(), cost.seconds,
                    cost.cpuSeconds, cost.firstTouchPages, platform::sys::PeakResidentBytes());
        exitCode = 0;
    }
    std::fflush(stdout);
    return true;
}

} // namespace beacon::bench
