#pragma once
// The patient's meal time blocks as the time-block charts keep them: at most
// eight start times with their block identifiers, never more than the store
// gave (it gives none before a load), and the time span of one of them as a
// tooltip text.
#include "VelReport/S_TIME_BLOCK_DATA.h"

#include <string>

class TimeBlockSpans {
public:
    static constexpr int MAX_BLOCKS = 8;

    void Copy(const S_TIME_BLOCK_DATA* timeBlocks);
    int Count() const { return count_; }
    // The first stored block with this identifier; -1 when none has it.
    int IndexOf(VELORVIADATALib::_E_TIME_BLOCK block) const;
    // Resource 160 with the block's start and one minute before the next
    // stored block's start (the last block runs into the first of the next
    // day), as times of day without seconds; empty for an index not stored.
    std::string SpanText(int index) const;

private:
    double startTimes_[MAX_BLOCKS] = {};
    VELORVIADATALib::_E_TIME_BLOCK blockIds_[MAX_BLOCKS] = {};
    int count_ = 0;
};
