/*
 * Describes how complication and medication entries and their detail rows map to table columns,
 * and releases what an entry owns. Each map is a function-local static, built on the first call
 * and handed out by reference afterwards. Entry order matters, because ReadRecord pairs entry i
 * with row field first + i and RecordValues emits values in the same order. The two free functions
 * walk the master map for its owned texts, then release the detail array.
 */
#include "ComplicTables.h"

#include "platform/com/Activation.h"

namespace JXComObj {

const std::vector<FieldMap>& ComplicMap()
{
    using R = tagCOMPLIC;
    static const std::vector<FieldMap> map = {
        JX_FIELD(R, m_lID, "ID", LongAlways),     JX_FIELD(R, m_szDate, "Dat", Date),
        JX_FIELD(R, m_lEID, "EID", LongAlways),   JX_FIELD(R, m_dwRCID, "RCID", LongAlways),
        JX_FIELD(R, m_lUID, "UID", LongAlways),   JX_OWNED_TEXT(R, m_pszComment, "Comment", kCommentLimit),
    };
    return map;
}

const std::vector<FieldMap>& ComplicDataMap()
{
    using R = tagCOMPLICDATA;
    static const std::vector<FieldMap> map = {
        JX_FIELD(R, m_sType, "Type", ShortAlways),
        JX_FIELD(R, m_dwCID, "CID", LongAlways),
        JX_FIELD(R, m_dwSide, "Side", LongAlways),
    };
    return map;
}

const std::vector<FieldMap>& MedicatnMap()
{
    using R = tagMEDICATN;
    static const std::vector<FieldMap> map = {
        JX_FIELD(R, m_lID, "ID", LongAlways),     JX_FIELD(R, m_szDate, "Dat", Date),
        JX_FIELD(R, m_lEID, "EID", LongAlways),   JX_FIELD(R, m_dwTCID, "TCID", LongAlways),
        JX_FIELD(R, m_lUID, "UID", LongAlways),   JX_OWNED_TEXT(R, m_pszComment, "Comment", kCommentLimit),
    };
    return map;
}

const std::vector<FieldMap>& MediDataMap()
{
    using R = tagMEDIDATA;
    // Each dose is a separate column, so its entry covers one float of the array. A blank dose
    // leaves that float as it was, whereas a blank Unit becomes "".
    static const std::vector<FieldMap> map = {
        JX_FIELD(R, m_dwMCID, "MCID", LongAlways), JX_FIELD(R, m_fDose[0], "Dose1", Float),
        JX_FIELD(R, m_fDose[1], "Dose2", Float),   JX_FIELD(R, m_fDose[2], "Dose3", Float),
        JX_FIELD(R, m_fDose[3], "Dose4", Float),   JX_FIELD(R, m_fDose[4], "Dose5", Float),
        JX_FIELD(R, m_fDose[5], "Dose6", Float),   JX_FIELD(R, m_fDose[6], "Dose7", Float),
        JX_FIELD(R, m_fDose[7], "Dose8", Float),   JX_FIELD(R, m_szUnit, "Unit", Text),
    };
    return map;
}

void FreeComplic(tagCOMPLIC& entry)
{
    FreeOwnedTexts(ComplicMap(), &entry);
    ::CoTaskMemFree(entry.m_pComplicData);
    // Clearing the pointer and count makes a second call on this entry harmless, but a bitwise
    // copy of the entry would still hold the freed addresses.
    entry.m_pComplicData = nullptr;
    entry.m_nDataCount = 0;
}

void FreeMedicatn(tagMEDICATN& entry)
{
    FreeOwnedTexts(MedicatnMap(), &entry);
    ::CoTaskMemFree(entry.m_pMediData);
    entry.m_pMediData = nullptr;
    entry.m_nDataCount = 0;
}

} // namespace JXComObj
