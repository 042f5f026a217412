#pragma once
// The criteria of a selection. Each is kept in memory as a record and
// written to a selection file field by field at the offsets noted (numbers
// little-endian, fillers zero). Records handed to a selection's Set
// operations come from the task allocator (CoTaskMemAlloc); the selection
// frees them.
#include <cstdint>

#include "JXComObj/CodingRecords.h"

namespace JXCOMOBJLib {

// Stream "DATEINFO", 24 bytes: kept for its user, not interpreted.
struct tagDATEINFO {
    char m_szDateFrom[11]; // 0
    char m_szDateTo[11];   // 11
    std::int16_t m_sDate;  // 22
};

// Stream "EVENTINFO": the list's entries, 148 bytes each.
struct tagEVENTINFO {
    tagCODINGENTRY** m_pCodingList; // ends with a null pointer
};

// Stream "FOODINFO", 20 bytes.
struct tagFOODINFO {
    std::int32_t m_bNoMainMeal;
    std::int32_t m_bBeforeMainMeal;
    std::int32_t m_bAfterMainMeal;
    float m_fFoodFrom;
    float m_fFoodTo;
};

// Stream "GLUCOSEINFO", 24 bytes; m_sControl 1 patient, 2 control measurements.
struct tagGLUCOSEINFO {
    std::int32_t m_bRangeLow;
    std::int32_t m_bInRange;
    std::int32_t m_bRangeHigh;
    std::int16_t m_sControl;
    float m_fGlucoseFrom;
    float m_fGlucoseTo;
};

// Stream "HYPOINFO", 12 bytes.
struct tagHYPOINFO {
    std::int32_t m_bNoHypo;
    std::int32_t m_bAbsolute;
    std::int32_t m_bSymptomatic;
};

// Stream "INSULININFO", 24 bytes.
struct tagINSULININFO {
    float m_Insulin1Min, m_Insulin1Max, m_Insulin2Min, m_Insulin2Max, m_Insulin3Min, m_Insulin3Max;
};

// Stream "SPORTINFO": the first 20 bytes, then the list's entries of 148 bytes.
struct tagSPORTINFO {
    std::int32_t m_bNoSports;
    std::int32_t m_bEasy;
    std::int32_t m_bMedium;
    std::int32_t m_bHard;
    std::int16_t m_sSportFrom;
    std::int16_t m_sSportTo;
    tagCODINGENTRY** m_pCodingList; // sport kinds, ends with a null pointer
};

// Stream "TIMEINFO", 14 bytes: HHMMSS texts.
struct tagTIMEINFO {
    char m_szTimeFrom[7];
    char m_szTimeTo[7];
};

// Stream "WEEKDAYINFO", 32 bytes.
struct tagWEEKDAYINFO {
    std::int32_t m_bAll, m_bFriday, m_bMonday, m_bSaturday, m_bSunday, m_bThursday, m_bTuesday, m_bWednesday;
};

// One bit per criterion.
enum SelectionInfos : std::uint16_t {
    InfoEvent = 1,
    InfoWeekday = 2,
    InfoTime = 4,
    InfoInsulin = 8,
    InfoHypo = 16,
    InfoGlucose = 32,
    InfoSport = 64,
    InfoFood = 128,
    InfoDate = 256,
    InfoMeal = 512,
};

} // namespace JXCOMOBJLib
