#pragma once
// The logbook entry (table LOGBOOK): one reading or diary entry of a patient.
#include <cstdint>

namespace JXCOMOBJLib {

struct tagLOGBOOKENTRYX {
    std::int32_t m_lID;
    char m_szDate[9];
    char m_szTime[7];
    float m_fBG; // 0: none
    std::int16_t m_sRange;
    std::int16_t m_sControl;
    std::int16_t m_sHypo;
    float m_fInsulin[3];
    std::int32_t m_lInsType[3];
    std::int16_t m_sMT;
    std::int16_t m_sBE;
    std::int32_t m_lSportKind;
    std::int16_t m_sSportIntensity;
    std::int16_t m_sSportDuration;
    std::int32_t m_lEvent[4];
    std::int32_t m_lFlags;
};

// Classes of the entry check against the held entries of the same minute.
enum DuplicateClasses : std::int32_t {
    Chk_Duplicate = 100,       // an equal entry exists
    Chk_Collision = 101,       // both have a blood glucose and they differ
    Chk_Similar = 102,         // one of the two has no blood glucose
    Chk_No = 103,              // no conflict
    Chk_NoBG = 104,
    Chk_NoBGNoDuplicate = 105, // taken like Chk_No
};

// m_lFlags value marking an entry that only brings new extra data for a
// stored reading (HandleEvents sets it, StoreEvents clears it).
inline constexpr std::int32_t kEventUpdateFlag = 0x100;

// A free-text note of a patient (table NOTE), identified by date and time.
struct tagNOTE {
    std::int32_t m_lID;
    char m_szDate[9];
    char m_szTime[7];
    char m_szText[256];
};

// The statistics of one day of a logbook.
struct tagDAYSTATISTICENTRYX {
    char m_szDate[9];
    char m_szTime[7]; // always "120000"
    float m_fSD;
    float m_fMBG;
    float m_fBE;
    float m_fInsulin[3];
    double m_fI_BE;
};

// The statistics of a whole logbook (or its selected entries); m_fBG counts
// the entries with a blood glucose above zero.
struct tagLOGSTATISTIC {
    float m_fSD;
    float m_fMBG;
    float m_fBG;
    float m_fBE;
    float m_fInsulin[3];
    double m_fI_BE;
};

} // namespace JXCOMOBJLib
