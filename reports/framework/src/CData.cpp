/*
 * Keeps a view of the raw records and supplies the checks and statistics that the block and
 * sequential data are built on. The statistics take values that went through Sorted, which lets
 * minimum and maximum simply read the two ends, and they give 0 for an empty list.
 */
#include "VelReport/CData.h"

#include <algorithm>
#include <cmath>
#include <numeric>

CData::~CData() = default;

std::int32_t CData::Initialize(S_RAW_DATA* data)
{
    // Only the pointer is kept, so the records must stay alive as long as this object reads them.
    records_ = data ? data->records : nullptr;
    count_ = data ? data->count : 0;
    return count_;
}

bool CData::IsReading(const VELMETAPATIENTLib::_S_REPORT_DATA& record)
{
    // Also keeps NaN out of Sorted, where it would break the ordering std::sort relies on.
    return std::isfinite(record.dValue) && std::isfinite(record.dtDateTime);
}

CData::SortedValues CData::Sorted(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values;
}

double CData::CalcAverage(const SortedValues& values)
{
    if (values.empty()) return 0.0;
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

double CData::CalcMin(const SortedValues& values) { return values.empty() ? 0.0 : values.front(); }

double CData::CalcMax(const SortedValues& values) { return values.empty() ? 0.0 : values.back(); }

void CData::CalcRange(const SortedValues& values, double& min, double& max)
{
    min = CalcMin(values);
    max = CalcMax(values);
}
