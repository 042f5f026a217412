#pragma once
// The driver's fixed records and the automation records callers see: texts
// from their fixed-width fields become BSTRs, and added texts go back into
// their fields whole (an over-long or foreign text is ENewConvError).
#include <cstddef>

#include "VelCom32/Com32Records.h"

namespace velcom32 {

using namespace VELCOM32Lib;

// Clock texts ("HH:MM") in their 6-byte fields.
inline constexpr std::size_t kClockChars = 5;

// Fill the automation record; its texts are new BSTRs the caller owns.
void ToInfo(const MEASUREMENTREC& entry, MEASUREMENTINFO& info);
void ToInfo(const BASALPROFILEREC& entry, BASALPROFILSETUPINFO& info);
void ToInfo(const DIARYDEFAULTREC& entry, DIARYDEFAULTINFO& info);
void ToInfo(const BOLUSREC& entry, BOLUSINFO& info);
void ToInfo(const TEMPBASALREC& entry, TEMPBASALINFO& info);

// The driver record of an added one. Measurement texts may be shorter than
// their fields; a basal date, time and start time and a diary start time
// must fill theirs exactly.
MEASUREMENTREC FromInfo(const MEASUREMENTINFO& info);
BASALPROFILEREC FromInfo(const BASALPROFILSETUPINFO& info);
DIARYDEFAULTREC FromInfo(const DIARYDEFAULTINFO& info);

} // namespace velcom32
