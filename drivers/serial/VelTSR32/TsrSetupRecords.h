#pragma once
// The texts of the Tessera's list settings and the API records they fill:
// a time block's new setting, a diary default (the same "E" slot of the
// meter, eleven fields), and the segments of a basal profile. Pure
// functions: the exports talk to the meter, these only read and build texts.
//
// Meter replies separate their fields with TAB; writes with ",". A number
// field the meter leaves empty keeps the record's value; one that is not a
// number is the conversion error (class 1, -1). Text fields are cut to
// their record field's width.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "drivers/api/JxDriverApi.h"

namespace beacon::tessera {

inline constexpr int kTimeBlocks = 8;
inline constexpr int kProfileSegments = 12;

// The fields of a reply, split at TAB; a CR ends the last one.
std::vector<std::string> SplitFields(std::string_view reply);

// A whole decimal integer within [low, high]: anything else, the empty text
// included, is the conversion error (1/-1), a number outside the range the
// range error (1/8).
int32_t IntegerValue(std::string_view text, int32_t low, int32_t high);

// Copies text into a fixed field of width bytes, cut to fit, the rest zeroed.
void PutField(char* field, size_t width, std::string_view text);

// A value sent inside a write: a control byte would end the command and a
// "," would shift every later field, so either is 5/104 with nothing sent.
void RequireFieldText(std::string_view text);

// Block i's new setting from the meter's current one: i, the entry's start
// (HH:MM as HHMM00) and the current setting's tail from its first TAB, with
// "," for every TAB. A start that is not HH:MM is 5/104.
std::string TimeBlockSetting(int i, const TIMEBLOCKREC& block, std::string_view current);

// Diary default i from the reply of "SE," i. The entry changes only when
// the whole reply reads.
void ReadDiaryDefault(int i, std::string_view reply, DIARYDEFAULTREC& entry);
// The value written for one diary default (dose4 is not sent).
std::string DiaryDefaultValue(const DIARYDEFAULTREC& entry);

// One basal profile segment (tab-separated fields counted from 0) into its
// entry; the entry changes only when the whole segment reads.
void ReadBasalSegment(std::string_view segment, BASALPROFILEREC& entry);
// The profile text written with "J": a head from the first entry, count
// segments, and closing segments "240000,0.0" up to twelve. More than
// twelve entries is the range error.
std::string BasalProfileText(const BASALPROFILEREC* entries, int count);

} // namespace beacon::tessera
