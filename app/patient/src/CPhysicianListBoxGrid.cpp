/*
 * Shows physicians as grid rows that carry the physician's id as row data, so selecting and
 * finding work by id and not by position. Fill empties the grid, adds the catalogue's physicians
 * except the excluded ones, settles the selection and then checks the result of the read.
 */
#include "app/patient/CPhysicianListBoxGrid.h"

#include "app/patient/src/DialogControls.h"
#include "app/shell/views/RecordHolder.h"
#include "VelUtilities/COrvScheme.h"
#include "VelUtilities/CPrintfFormat.h"
#include "platform/com/Bstr.h"

#include <algorithm>

using namespace VELORVIADATALib;

namespace {

using CPhysicianArrayHolder = CRecordArrayHolder<_S_PHYSICIAN_INFO, FreePhysicianInfo>;

} // namespace

CPhysicianListBoxGrid::CPhysicianListBoxGrid(S_APP_CONTEXT* context) : CAppListBoxGrid(context) {}

bool CPhysicianListBoxGrid::AddPhysician(const _S_PHYSICIAN_INFO& record, std::uint32_t formatStringId)
{
    // A std::exception is caught before the unlock below, so a row that cannot be formatted or
    // added gives false and does not leave the grid locked.
    LockUpdate(true);
    bool added = false;
    try {
        // The satellite's printf-style pattern, filled in the order last name, first name, title.
        const std::string text = CPrintfFormat::Format(
            patient_dialogs::ResourceString(m_pAppContext->hResources, formatStringId),
            {platform::com::BstrToUtf8(record.pszLastName), platform::com::BstrToUtf8(record.pszFirstName),
             platform::com::BstrToUtf8(record.pszTitle)});
        AddRow(text, record.orvyPhysicianID);
        added = true;
    } catch (const std::exception&) {
        added = false;
    }
    LockUpdate(false);
    return added;
}

std::uint32_t CPhysicianListBoxGrid::GetSelectedPhysicianId() const { return GetSelectedData(); }

long CPhysicianListBoxGrid::FindPhysician(std::uint32_t orvyPhysicianID) const { return FindRowByData(orvyPhysicianID); }

void CPhysicianListBoxGrid::Fill(IPhysicians* catalogue, std::uint32_t selectId,
                                 const std::vector<std::uint32_t>& excluded)
{
    DeleteAllRows();
    CPhysicianArrayHolder records;
    // A null catalogue becomes E_POINTER and an empty record list, so the code below runs the same
    // way for both failures.
    const HRESULT hr = catalogue ? catalogue->GetAllPhysicians(records.Receive(), records.ReceiveCount()) : E_POINTER;
    for (const _S_PHYSICIAN_INFO& record : records) {
        if (std::find(excluded.begin(), excluded.end(), record.orvyPhysicianID) != excluded.end()) continue;
        AddPhysician(record, IDS_PHYSICIAN_ROW);
    }
    const long row = FindPhysician(selectId);
    // Rows count from 1 and 0 means not found. If selectId was excluded and three rows remain, row
    // 1 is selected.
    if (row != 0)
        SelectRow(row);
    else if (GetRowCount() > 0)
        SelectRow(1);
    CheckResult(hr);
}
