#pragma once
// The Coding object: the code tree in memory in tree order, with the list
// queries the older program's screens ask of it. Its changes stay in memory
// until the caller stores them through the gateway.
#include <vector>

#include "JXComObj/JXComObj.h"
#include "platform/com/ComObject.h"

namespace JXComObj {

using namespace JXCOMOBJLib;

class CCoding : public platform::com::ComObjectRoot, public ICoding {
public:
    static constexpr CLSID Clsid = CLSID_Coding;
    static HRESULT UpdateRegistry(bool registering);
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CCoding, ICoding>();
    }

    HRESULT Add(tagCODINGENTRY* pEntries, INT nCount) override;
    HRESULT GetCodingList(ULONG Group, LONG bAll, tagCODINGENTRY*** pCodingList, INT* pnCount) override;
    HRESULT UpdateCodingList(ULONG Group, INT nOldCount, tagCODINGENTRY** pEntries, INT nNewCount) override;
    HRESULT GetCodingEntry(ULONG dwCID, tagCODINGENTRY** pCodingEntry) override;
    HRESULT GetCodingID(char* szText, ULONG* dwCID) override;
    HRESULT GetCodingListVisible(ULONG Group, LONG bAll, tagCODINGENTRY*** pCodingList, INT* pnCount) override;
    HRESULT InsertCodingEntry(tagCODINGENTRY* pEntry) override;

private:
    // Index of the first entry under `group`, or the array's size.
    std::size_t FirstChild(ULONG group) const;
    // One past the subtree run that starts at `first`.
    std::size_t SubtreeEnd(std::size_t first, ULONG group) const;
    // One past the run of `parent`'s children that follows index `after`.
    std::size_t ChildRunEnd(std::size_t after, ULONG parent) const;
    HRESULT Answer(tagCODINGENTRY*** pCodingList, INT* pnCount);

    std::vector<tagCODINGENTRY> m_Entries;
    // The last list handed out; it grows to hold every match.
    std::vector<tagCODINGENTRY*> m_Result;
};

} // namespace JXComObj
