#pragma once
// A midnight on a date axis: a thin dotted grey vertical line.
#include "VelReport/CLine.h"

class CLineMidnight : public CLine {
public:
    explicit CLineMidnight(double x);
};
