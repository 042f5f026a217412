#pragma once
// Compares the series a chart built with the shapes a test table expects:
// one shape per series, in order, each of the series' legend type; `check`
// compares the rest of a series with its shape.
#include "VelReport/CSeries.h"

#include <gtest/gtest.h>

#include <vector>

template <class Shape, class Check>
void ExpectSeriesShapes(const std::vector<CSeries*>& series, const std::vector<Shape>& shapes, Check check)
{
    ASSERT_EQ(series.size(), shapes.size());
    for (std::size_t s = 0; s < series.size(); ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(series[s]->GetSeriesType(), shapes[s].legend);
        check(*series[s], shapes[s]);
    }
}
