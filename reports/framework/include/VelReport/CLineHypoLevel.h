#pragma once
// The hypo limit: a thick red horizontal line.
#include "VelReport/CLine.h"

class CLineHypoLevel : public CLine {
public:
    explicit CLineHypoLevel(double level);
};
