/*
 * Keeps a range kind with its start and end. Set stores them unchecked, so callers ask IsValid,
 * which accepts equal ends but not the kind DATERANGE_NONE.
 */
#include "VelReport/CTimeRange.h"

CTimeRange::CTimeRange(VELORVIADATALib::_E_DATE_RANGE range, const COleDateTime& from, const COleDateTime& to)
    : range_(range), from_(from), to_(to)
{}

CTimeRange::~CTimeRange() = default;

bool CTimeRange::IsValid() const
{
    return range_ > VELORVIADATALib::DATERANGE_NONE && from_.IsValid() && to_.IsValid() && to_ >= from_;
}

void CTimeRange::Set(VELORVIADATALib::_E_DATE_RANGE range, const COleDateTime& from, const COleDateTime& to)
{
    range_ = range;
    from_ = from;
    to_ = to;
}

void CTimeRange::InitRange() {}
