#pragma once
// A plain date range value: the range kind and the first and last moment. The
// chart time axis derives from it.
#include "VelOrviaData/VelOrviaDataTypes.h"
#include "platform/sys/COleDateTime.h"

class CTimeRange {
public:
    CTimeRange() = default;
    CTimeRange(VELORVIADATALib::_E_DATE_RANGE range, const COleDateTime& from, const COleDateTime& to);
    virtual ~CTimeRange();
    CTimeRange(const CTimeRange&) = default;
    CTimeRange& operator=(const CTimeRange&) = default;

    // A range kind above DATERANGE_NONE, two valid dates and to not before from.
    virtual bool IsValid() const;

    void Set(VELORVIADATALib::_E_DATE_RANGE range, const COleDateTime& from, const COleDateTime& to);
    VELORVIADATALib::_E_DATE_RANGE GetRange() const { return range_; }
    const COleDateTime& GetFrom() const { return from_; }
    const COleDateTime& GetTo() const { return to_; }
    COleDateTimeSpan GetSpan() const { return to_ - from_; }
    // from <= t < to: the end itself belongs to the next range.
    bool InRange(const COleDateTime& t) const { return from_ <= t && t < to_; }

protected:
    // Hook for derived ranges that fill in from and to of a range kind
    // themselves; the plain range keeps what it was given.
    virtual void InitRange();

private:
    VELORVIADATALib::_E_DATE_RANGE range_ = VELORVIADATALib::DATERANGE_NONE;
    COleDateTime from_;
    COleDateTime to_;
};
