// Writes a database of the older program for trying the legacy object model
// by hand: legacy_fixture <data folder> [seed] [patients] [logbook rows per patient] [database number]
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "legacy/testing/LegacyFixture.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <data folder> [seed] [patients] [logbook rows] [database]\n", argv[0]);
        return 2;
    }
    legacy::testing::FixtureDescription description;
    if (argc > 2) description.seed = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
    if (argc > 3) description.patients = std::atoi(argv[3]);
    if (argc > 4) description.logbookRowsPerPatient = std::atoi(argv[4]);
    if (argc > 5) description.databaseId = std::atol(argv[5]);
    try {
        legacy::testing::LegacyFixture::Write(argv[1], description);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
