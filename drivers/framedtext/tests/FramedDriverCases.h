#pragma once
// What the tests of the three framed-text drivers share: each driver's meter
// profile, reading lines, and the fixtures whose cases every driver runs
// (each driver's test program instantiates them with its own case).

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "drivers/framedtext/tests/DriverHarness.h"
#include "platform/sys/OleDate.h"

namespace beacon::framedtext {

struct DriverCase {
    const char* library;
    const char* fileName;
    const char* meterName;
    sim::MeterProfile profile;
    uint32_t keptFlagBits; // driver bits a delivered blood-glucose record keeps
    bool accelerates;      // reads "Accelerate" and can switch to 19200 baud
};

inline void PrintTo(const DriverCase& c, std::ostream* os) { *os << c.library; }

extern const DriverCase kSolenne;
extern const DriverCase kRavel;
extern const DriverCase kTellin;

// Readings newest first, as the meters keep them; one a day at noon.
std::vector<std::string> readings(int n);
// The record a plain reading line must give, field by field.
MEASUREMENTREC expected(const std::string& line, uint32_t keptFlags);
// Brings the driver online on the test port; fails the test when it does not come.
void bringOnline(const LoadedDriver& drv, const DriverCase& driverCase);

class FramedDriverTest : public ::testing::TestWithParam<DriverCase> {
protected:
    explicit FramedDriverTest(sim::Line line = sim::Line::PseudoTerminal) : bench(GetParam().profile, line) {}

    void online() { bringOnline(*drv, GetParam()); }
    void expectError(int classId, int number);
    int32_t download(std::vector<MEASUREMENTREC>& out, int16_t capacity, int16_t days, int16_t parameter = MP_BG,
                     int32_t flags = 0);

    MeterBench bench;
    sim::FramedMeterSimulator& meter = bench.meter;
    std::unique_ptr<LoadedDriver> drv = std::make_unique<LoadedDriver>(GetParam().library);
};

// The same cases with the meter on the in-memory pair: faults that only wait
// for the protocol's time-outs run on its virtual clock.
class FramedTimeoutTest : public FramedDriverTest {
protected:
    FramedTimeoutTest() : FramedDriverTest(sim::Line::Memory) {}
};

// Faults during a download: each ends with its error and no records.
struct DownloadFault {
    const char* name;
    sim::Faults faults;
    std::vector<std::string> lines;
    int classId;
    int number;
    sim::Line line = sim::Line::PseudoTerminal; // the in-memory pair for faults that wait for time-outs
};

inline void PrintTo(const DownloadFault& c, std::ostream* os) { *os << c.name; }

extern const std::vector<DownloadFault> kDownloadFaults;

class FramedDownloadFaultTest : public ::testing::TestWithParam<std::tuple<DriverCase, DownloadFault>> {};

// Cases that set up their own meter and registry before loading the driver.
class DriverCaseTest : public ::testing::TestWithParam<DriverCase> {};

// A fixed clock, an optional "TimeDelay", the meter's dates (newest first,
// "--MMDD" when it keeps no year) and its answer for its own date; what the
// last two days of results and the date item must then be.
struct YearCase {
    const char* name;
    DATE clock;
    std::optional<uint32_t> timeDelay;
    std::vector<const char*> dates;
    const char* meterDate;
    std::vector<const char*> lastTwoDays; // oldest first
    const char* date;
};

inline void PrintTo(const YearCase& c, std::ostream* os) { *os << c.name; }

extern const YearCase kYearCases[5];

class FramedYearTest : public ::testing::TestWithParam<std::tuple<DriverCase, YearCase>> {};

// Test names of the instantiations: the driver's library, the fault's or the case's name.
std::string driverName(const ::testing::TestParamInfo<DriverCase>& info);
std::string faultName(const ::testing::TestParamInfo<FramedDownloadFaultTest::ParamType>& info);
std::string yearCaseName(const ::testing::TestParamInfo<FramedYearTest::ParamType>& info);

// Instantiates the shared cases for one driver (prefix: its library name).
#define BEACON_FRAMED_DRIVER_CASES(prefix, driverCase)                                                                 \
    INSTANTIATE_TEST_SUITE_P(prefix, FramedDriverTest, ::testing::Values(driverCase), driverName);                     \
    INSTANTIATE_TEST_SUITE_P(prefix, FramedTimeoutTest, ::testing::Values(driverCase), driverName);                    \
    INSTANTIATE_TEST_SUITE_P(prefix, FramedDownloadFaultTest,                                                          \
                             ::testing::Combine(::testing::Values(driverCase), ::testing::ValuesIn(kDownloadFaults)),  \
                             faultName);                                                                               \
    INSTANTIATE_TEST_SUITE_P(prefix, DriverCaseTest, ::testing::Values(driverCase), driverName);                       \
    INSTANTIATE_TEST_SUITE_P(prefix, FramedYearTest,                                                                   \
                             ::testing::Combine(::testing::Values(driverCase), ::testing::ValuesIn(kYearCases)),       \
                             yearCaseName)

} // namespace beacon::framedtext
