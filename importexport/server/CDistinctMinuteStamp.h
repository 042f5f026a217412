#pragma once
// Gives the records of one minute distinct times for the exchange file: the
// seconds the store held are dropped and the records of a minute get seconds
// 0, 1, 2, ... in the order they come. One object per stream.
#include "VelKjfFormat/DateTimeText.h"

namespace ImportExport {

class CDistinctMinuteStamp {
public:
    // The date and time texts to write for a record at `oleDate`. A 61st
    // record within one minute has no second left: it throws FormatError
    // E_IMX_FORMAT instead of giving a time that does not exist.
    VelKjfFormat::DateTimeTexts Next(double oleDate);

private:
    VelKjfFormat::DateTimeTexts previous_; // empty before the first record
    int previousSecond_ = 0;
};

} // namespace ImportExport
