#pragma once
// The model of the blank logbook: four weeks of empty logbook days to fill
// in by hand, Monday to Sunday four times, each day cell naming only the
// day. The days are the same whatever the date (they start on Monday
// 6 December 1999), so no patient data is read.
#include "reports/grid/src/LogbookDay.h"

#include "VelReport/CReportCommon.h"

#include <vector>

class CReportCommonBlankLogbook : public CReportCommon {
public:
    static constexpr int kDays = 28;

    // The report's name (string 155) in the module's locale, the stores'
    // objects and the 28 blank days.
    void Initialize() override;
    LogbookDayList& GetDays() { return days_; }

private:
    LogbookDayList days_;
};
