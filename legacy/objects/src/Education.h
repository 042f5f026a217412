#pragma once
// The Education object: one patient's education sessions in date order,
// listed by visit period; a session repeats another of the same date and
// type whatever its start date.
#include "FieldMap.h"
#include "HistoryObject.h"

namespace JXComObj {

const std::vector<FieldMap>& EducationMap(); // the columns of EDUCATN in order
void FreeEducation(tagEDUCATN& entry);

class CEducation : public HistoryObject<IEducation, tagEDUCATN, FreeEducation> {
public:
    static constexpr CLSID Clsid = CLSID_Education;
    static HRESULT UpdateRegistry(bool registering);
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CEducation, IEducation>();
    }

    HRESULT InsertEntry(tagEDUCATN* pEducatnEntry, INT* nPos, LONG bToDB) override;
    HRESULT GetListByDate(char* szDate, tagEDUCATN*** pEducatnList, INT* pnCount) override;
    HRESULT DeleteAt(INT nIndex) override;
    HRESULT UpdateEducatnList(tagEDUCATN*** pEducatnList, INT* pnCount) override;
    HRESULT UpdateEntry(INT nIndex) override;
    HRESULT Init(IComLorantDB* pIComLorantDB, IPatient* pIPatient) override;
    HRESULT Store(IPatient* pIPat, ProgressSink* progress, LONG* plDupls, LONG* plNoSaves) override;
    HRESULT CheckForDuplicate(tagEDUCATN* pEducatn, LONG* pbExists) override;

private:
    std::vector<tagEDUCATN*> m_List; // the current list
    std::string m_ListDate;
};

} // namespace JXComObj
