/*
 * Lists, for three record types, which member belongs to which table column and the kind its value
 * is handled as. Each map is a function-local static, built on the first call and returned by
 * reference, so it lives until the program ends and callers need not copy it.
 */
#include "CodingTables.h"

#include "JXComObj/JXComObj.h"

namespace JXComObj {

using namespace JXCOMOBJLib;

// The compiler checks the member names, but a column name is only text and must be kept equal to
// the table's by hand.
const std::vector<FieldMap>& CodingMap()
{
    using R = tagCODINGENTRY;
    static const std::vector<FieldMap> map = {
        JX_FIELD(R, m_dwCID, "CID", LongAlways),
        JX_FIELD(R, m_dwPCID, "PCID", LongAlways),
        JX_FIELD(R, m_wLevel, "Lev", ShortAlways),
        JX_FIELD(R, m_wPosition, "Pos", ShortAlways),
        JX_FIELD(R, m_dwFlags, "Flags", LongAlways),
        JX_FIELD(R, m_szText, "Text", Text),
    };
    return map;
}

// The arrays count from 0 and the columns from 1, so m_szUnit[2] goes with Unit3 and m_szQual[7]
// with Qual8; index and number must change together. m_fFactor[0] has no column, as the factors
// start at Factor2, and TRMin and TRMax carry no number because only element 0 of their arrays is
// mapped.
const std::vector<FieldMap>& UnitMap()
{
    using R = tagUNITRANGEENTRY;
    static const std::vector<FieldMap> map = {
        JX_FIELD(R, m_dwMID, "MID", LongAlways),
        JX_FIELD(R, m_bQualKz, "QualKz", Long),
        JX_FIELD(R, m_szUnit[0], "Unit1", Text),
        JX_FIELD(R, m_szFormat[0], "Format1", Text),
        JX_FIELD(R, m_szUnit[1], "Unit2", Text),
        JX_FIELD(R, m_szFormat[1], "Format2", Text),
        JX_FIELD(R, m_fFactor[1], "Factor2", Float),
        JX_FIELD(R, m_szUnit[2], "Unit3", Text),
        JX_FIELD(R, m_szFormat[2], "Format3", Text),
        JX_FIELD(R, m_fFactor[2], "Factor3", Float),
        JX_FIELD(R, m_sDefault, "DefaultU", Short),
        JX_FIELD(R, m_fSPMin[0], "SPMin1", Float),
        JX_FIELD(R, m_fSPMax[0], "SPMax1", Float),
        JX_FIELD(R, m_fSPMin[1], "SPMin2", Float),
        JX_FIELD(R, m_fSPMax[1], "SPMax2", Float),
        JX_FIELD(R, m_sDefaultSP, "DefaultSP", Short),
        JX_FIELD(R, m_fTRMin[0], "TRMin", Float),
        JX_FIELD(R, m_fTRMax[0], "TRMax", Float),
        JX_FIELD(R, m_sHB, "HB", Short),
        JX_FIELD(R, m_szMethod, "Method", Text),
        JX_FIELD(R, m_szQual[0], "Qual1", Text),
        JX_FIELD(R, m_szQual[1], "Qual2", Text),
        JX_FIELD(R, m_szQual[2], "Qual3", Text),
        JX_FIELD(R, m_szQual[3], "Qual4", Text),
        JX_FIELD(R, m_szQual[4], "Qual5", Text),
        JX_FIELD(R, m_szQual[5], "Qual6", Text),
        JX_FIELD(R, m_szQual[6], "Qual7", Text),
        JX_FIELD(R, m_szQual[7], "Qual8", Text),
    };
    return map;
}

const std::vector<FieldMap>& RecallMap()
{
    using R = tagRECALLENTRY;
    static const std::vector<FieldMap> map = {
        JX_FIELD(R, m_sType, "Type", ShortAlways),
        JX_FIELD(R, m_dwCID, "CID", LongAlways),
        JX_FIELD(R, m_sInterval, "Interval", ShortAlways),
        JX_FIELD(R, m_szComment, "Comment", Text),
    };
    return map;
}

} // namespace JXComObj
