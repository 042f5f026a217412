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

} // namespace JXCOMOBJLib
