#pragma once
// The Note object: one patient's notes with a date and time selection view
// and a store that skips notes the target patient has already.
#include <vector>

#include "JXComObj/JXComObj.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

namespace JXComObj {

using namespace JXCOMOBJLib;

class CNote : public platform::com::ComObjectRoot, public INote {
public:
    static constexpr CLSID Clsid = CLSID_Note;
    static HRESULT UpdateRegistry(bool registering);
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CNote, INote>();
    }

    HRESULT UseSelection(ISelection* pISelection) override;
    HRESULT GetAt(INT nIndex, tagNOTE** pNote) override;
    HRESULT GetCount(INT* pnCount, INT* plPatient) override;
    HRESULT SetID(LONG lID, IComLorantDB* pIComLorantDB) override;
    HRESULT Add(tagNOTE* pEntries, INT nCount) override;
    HRESULT InsertEntry(INT* nIndex, tagNOTE* pNote, LONG bToDB) override;
    HRESULT DeleteEntry(INT nIndex, tagNOTE* pNote) override;
    HRESULT StoreEntry(INT nIndex, tagNOTE* pNote) override;
    HRESULT GetNoteIndex(INT* nIndex, tagNOTE* pEntry) override;
    HRESULT Init(LONG lID, IComLorantDB* pIComLorantDB) override;
    HRESULT Store(IPatient* pIPat, ProgressSink* progress, LONG* plDupls, LONG* plNoSaves) override;
    HRESULT Reset() override;
    HRESULT GetID(LONG* plID) override;

private:
    // The whole-list position of note `nIndex` of the current view, or -1.
    INT Position(INT nIndex) const;

    std::vector<tagNOTE> m_Notes;
    std::vector<std::size_t> m_Selected; // positions in m_Notes
    bool m_bSelectionActive = false;
    platform::com::ComPtr<ISelection> m_pSelection;
    LONG m_lID = -1;
    IComLorantDB* m_pGateway = nullptr; // the caller keeps the gateway alive
    bool m_bLoaded = false;
};

} // namespace JXComObj
