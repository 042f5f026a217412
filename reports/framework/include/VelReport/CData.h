#pragma once
// The base of the chart data: the report records of one patient and range as
// the report-data query handed them out. Chart data never owns, copies or
// frees the records; they must outlive every object initialised with them.
#include "VelMetaPatient/MeasurementRecords.h"

#include <cstdint>
#include <vector>

// The records a chart works on. Counts are 32-bit so a long history reports in full.
struct S_RAW_DATA {
    VELMETAPATIENTLib::_S_REPORT_DATA* records = nullptr;
    std::int32_t count = 0; // 0 or less: no records
};

class CData {
public:
    CData() = default;
    // Copies share the records.
    CData(const CData&) = default;
    CData& operator=(const CData&) = default;
    virtual ~CData();

    virtual std::int32_t GetTotalPoints() const = 0;

    // Takes the records (none for a null pointer); returns their count.
    std::int32_t Initialize(S_RAW_DATA* data);

    // A record whose value or time is not a finite number is no reading:
    // the charts pass it over (a NaN would also break the ordered value
    // sets the averages and ranges are taken from).
    static bool IsReading(const VELMETAPATIENTLib::_S_REPORT_DATA& record);

    // Values in ascending order: the averages are summed in that order, and
    // a sorted array is made far faster than an ordered set of the same values.
    using SortedValues = std::vector<double>;
    static SortedValues Sorted(std::vector<double> values);

    // Sum over number; 0 for no values.
    static double CalcAverage(const SortedValues& values);
    // Smallest and largest value; 0 for no values.
    static double CalcMin(const SortedValues& values);
    static double CalcMax(const SortedValues& values);
    static void CalcRange(const SortedValues& values, double& min, double& max);

protected:
    // The records, empty before Initialize.
    const VELMETAPATIENTLib::_S_REPORT_DATA* Records() const { return records_; }
    std::int32_t RecordCount() const { return records_ && count_ > 0 ? count_ : 0; }

private:
    VELMETAPATIENTLib::_S_REPORT_DATA* records_ = nullptr;
    std::int32_t count_ = 0;
};
