#pragma once
// The sizes the report benchmarks take: ranges of the ten-year fixture
// patient from its first day holding 10,000, 20,000 and all 40,000 readings,
// so that a time growing faster than the readings shows in one run.
#include "testing/FixturePatient.h"

#include <benchmark/benchmark.h>

namespace beacon::testing {

inline void AtFixtureReadings(benchmark::internal::Benchmark* bench)
{
    bench->Arg(10000)->Arg(20000)->Arg(FixturePatient::kTenYearReadings)->Unit(benchmark::kMillisecond);
}

// The last day of the range holding the state's argument in readings.
inline double LastDayOfReadings(const benchmark::State& state)
{
    return FixturePatient::TenYearDayOfReading(static_cast<int>(state.range(0)));
}

} // namespace beacon::testing
