#pragma once
// A test of chart sets: the widget application, stand-in stores and a
// report's data, and showing a set as a graph report does.
#include "ChartSetReportData.h"
#include "FakeReportStores.h"

#include "VelReport/CChartSet.h"
#include "testing/WidgetApplication.h"

#include <gtest/gtest.h>

namespace reporttest {

class ChartSetFixture : public testing::Test {
protected:
    void SetUp() override { UseFakeStores(); }
    // Creates, renders and sizes the set.
    static void Show(CChartSet& set, int cx, int cy)
    {
        ASSERT_EQ(set.Create(nullptr), 1);
        ASSERT_EQ(set.Render(), 0);
        set.resize(cx, cy);
    }
    // The application comes before any widget member.
    const bool appReady_ = [] {
        beacon_testing::EnsureWidgetApplication();
        return true;
    }();
    ReportData data;
};

} // namespace reporttest
