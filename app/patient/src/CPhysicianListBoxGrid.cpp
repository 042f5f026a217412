#include "app/patient/CPhysicianListBoxGrid.h"

#include "app/patient/src/DialogControls.h"
#include "app/shell/bars/MenuResource.h"
#include "app/shell/views/RecordHolder.h"
#include "VelUtilities/COrvScheme.h"
#include "VelUtilities/CPrintfFormat.h"
#include "platform/com/Bstr.h"

#include <algorithm>
#include <charconv>

using namespace VELORVIADATALib;

namespace {

using CPhysicianArrayHolder = CRecordArrayHolder<_S_PHYSICIAN_INFO, FreePhysicianInfo>;

} // namespace

CPhysicianListBoxGrid::CPhysicianListBoxGrid(S_APP_CONTEXT* context) : m_pAppContext(context) {}

void CPhysicianListBoxGrid::Initialize(unsigned controlId, QWidget* parent, std::uint32_t columnStringId,
                                       unsigned contextMenuId, unsigned defaultMenuItem)
{
    setParent(parent);
    SetDlgCtrlID(controlId);
    setObjectName(QString::number(controlId));
    SetupGrid();
    SetPalette(m_pAppContext->hPalette);
    if (contextMenuId != 0) {
        std::unique_ptr<platform::ui::OwnerDrawMenu> menu = LoadPopupMenus(m_pAppContext->hResources, contextMenuId);
        if (menu && defaultMenuItem != 0) {
            if (platform::ui::OwnerDrawMenu* popup = FirstPopup(menu.get()))
                if (QAction* item = FindMenuCommand(*popup, defaultMenuItem)) popup->setDefaultAction(item);
        }
        SetContextMenu(std::move(menu), m_pAppContext->hResources);
    }
    const std::vector<std::string> pairs =
        CListBoxRowStore::SplitRow(patient_dialogs::ResourceString(m_pAppContext->hResources, columnStringId));
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        int width = 0;
        const std::string& text = pairs[i + 1];
        std::from_chars(text.data(), text.data() + text.size(), width);
        AddColumn(pairs[i], width, 0);
    }
}

void CPhysicianListBoxGrid::SetListStyle(int insertMode, COrvScheme::E_COLOR headerColour)
{
    SetLocale(m_pAppContext->lcid);
    SetInsertMode(insertMode);
    const COLORREF header = COrvScheme::GetPalRGBColor(headerColour);
    SetColor(ROW_HEADER, header);
    SetColor(SCROLL_BAR_BACK, header);
    setMinimumSize(360, 220);
}

bool CPhysicianListBoxGrid::AddPhysician(const _S_PHYSICIAN_INFO& record, std::uint32_t formatStringId)
{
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

std::uint32_t CPhysicianListBoxGrid::GetSelectedPhysicianId() const
{
    std::vector<unsigned> rows;
    GetSelectedRows(rows);
    return rows.empty() ? 0 : GetRowData(static_cast<long>(rows.front()));
}

long CPhysicianListBoxGrid::FindPhysician(std::uint32_t orvyPhysicianID) const
{
    for (long row = 1; row <= GetRowCount(); ++row)
        if (GetRowData(row) == orvyPhysicianID) return row;
    return 0;
}

void CPhysicianListBoxGrid::Fill(IPhysicians* catalogue, std::uint32_t selectId,
                                 const std::vector<std::uint32_t>& excluded)
{
    DeleteAllRows();
    CPhysicianArrayHolder records;
    const HRESULT hr = catalogue ? catalogue->GetAllPhysicians(records.Receive(), records.ReceiveCount()) : E_POINTER;
    for (const _S_PHYSICIAN_INFO& record : records) {
        if (std::find(excluded.begin(), excluded.end(), record.orvyPhysicianID) != excluded.end()) continue;
        AddPhysician(record, IDS_PHYSICIAN_ROW);
    }
    const long row = FindPhysician(selectId);
    if (row != 0)
        SelectRow(row);
    else if (GetRowCount() > 0)
        SelectRow(1);
    CheckResult(hr);
}
