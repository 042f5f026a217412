// The commit stress run by hand: `platform_legacydb_commit_stress SECONDS`
// runs readers, one-table and two-table writers on one folder for that long,
// killing writers at random, and prints its counts and the first
// violations; it ends with 1 when there was any.
#include <cstdio>
#include <cstdlib>

#include "platform/legacydb/tests/CommitStress.h"

int main(int argc, char** argv)
{
    platform::legacydb::stress::Options options;
    options.seconds = argc > 1 ? std::atof(argv[1]) : 60;
    if (!(options.seconds > 0)) {
        std::fprintf(stderr, "usage: %s SECONDS\n", argv[0]);
        return 2;
    }
    const auto counts = platform::legacydb::stress::RunCommitStress(options);
    std::printf("%s\n", platform::legacydb::stress::Describe(options, counts).c_str());
    for (const std::string& violation : counts.firstViolations) std::printf("  %s\n", violation.c_str());
    return counts.violations == 0 ? 0 : 1;
}
