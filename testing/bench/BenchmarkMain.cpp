#include "testing/bench/BenchmarkMain.h"
#include "testing/bench/FirstRun.h"

#include <cstdio>
#include <cstdlib>
#include <list>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace beacon::bench {

namespace {

// Passes every report on to the display reporter and counts the runs that
// reported an error.
class ErrorCountingReporter : public benchmark::BenchmarkReporter {
public:
    // `display` stays the library's: it makes one for the whole process.
    explicit ErrorCountingReporter(benchmark::BenchmarkReporter* display) : display_(display) {}
    bool ReportContext(const Context& context) override { return display_->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (!run.error_occurred) continue;
            ++errors_;
            std::fprintf(stderr, "%s failed: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
        }
        display_->ReportRuns(runs);
    }
    void Finalize() override { display_->Finalize(); }
    int Errors() const { return errors_; }

private:
    benchmark::BenchmarkReporter* display_;
    int errors_ = 0;
};

// Takes the benchmark names that a listing run writes, one a line.
class NameCollector : public benchmark::BenchmarkReporter {
public:
    NameCollector() { SetOutputStream(&names_); }
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>&) override {}
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        std::istringstream lines(names_.str());
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) names.push_back(line);
        return names;
    }

private:
    std::ostringstream names_;
};

std::string RegexQuoted(const std::string& text)
{
    std::string quoted;
    for (char c : text) {
        if (std::string_view(".[]{}()*+?|^$\\").find(c) != std::string_view::npos) quoted += '\\';
        quoted += c;
    }
    return quoted;
}

// Parses the flags again with one more of our own; Initialize keeps what it
// does not know in place. The library keeps pointers into the arguments (the
// program's name for its report), so they live as long as the process.
void InitializeWith(const std::vector<std::string>& arguments, const std::string& extra)
{
    static std::list<std::vector<std::string>> kept;
    std::vector<std::string>& texts = kept.emplace_back(arguments);
    texts.push_back(extra);
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(texts.size());
    benchmark::Initialize(&argc, argv.data());
}

// A filter that keeps, of the benchmarks the command line selects, the first
// instance of each (a family's instances are listed in the order of their
// arguments, smallest first for a range).
std::string FirstOfEachFamily(const std::vector<std::string>& arguments)
{
    InitializeWith(arguments, "--benchmark_list_tests=true");
    NameCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    InitializeWith(arguments, "--benchmark_list_tests=false");

    std::set<std::string> families;
    std::string filter;
    for (const std::string& name : collector.Names()) {
        if (!families.insert(name.substr(0, name.find('/'))).second) continue;
        filter += (filter.empty() ? "^(" : "|") + RegexQuoted(name);
    }
    return filter.empty() ? filter : filter + ")$";
}

} // namespace

int RunBenchmarks(int argc, char** argv)
{
    // A program started for the first run of some work does only that.
    if (int exitCode = 0; RunRequestedFirstRun(argc, argv, exitCode)) return exitCode;
    const std::vector<std::string> arguments(argv, argv + argc);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const char* smallest = std::getenv("BEACON_BENCHMARK_SMALLEST");
    if (smallest && std::string(smallest) == "1") {
        const std::string filter = FirstOfEachFamily(arguments);
        if (filter.empty()) {
            std::fprintf(stderr, "No benchmark matches the filter.\n");
            return 1;
        }
        benchmark::SetBenchmarkFilter(filter);
    }
    ErrorCountingReporter reporter(benchmark::CreateDefaultDisplayReporter());
    const std::size_t matched = benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (matched == 0) {
        std::fprintf(stderr, "No benchmark matches the filter.\n");
        return 1;
    }
    return reporter.Errors() == 0 ? 0 : 1;
}

} // namespace beacon::bench
