#include "app/patient/CDlgPhysicianInfo.h"

#include "app/patient/src/DialogControls.h"
#include "app/shell/views/RecordHolder.h"
#include "VelUtilities/CDlgOrvValidate.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRunner.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

using namespace VELORVIADATALib;
using platform::ui::ControlSite;

namespace {

constexpr const char* kInitContext = "_com_error in CDlgPhysicianInfo::OnInitDialog";
constexpr const char* kOkContext = "_com_error in CDlgPhysicianInfo::OnOK";
constexpr int kMargin = 12;
constexpr int kEditHeight = 22;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;

// One edit of the dialog: its control, the record's text and the most
// characters the catalogue stores for it.
struct Field {
    int id;
    BSTR _S_PHYSICIAN_INFO::*text;
    int length;
};

const Field kFields[] = {
    {CDlgPhysicianInfo::IDC_TITLE, &_S_PHYSICIAN_INFO::pszTitle, 12},
    {CDlgPhysicianInfo::IDC_FIRST_NAME, &_S_PHYSICIAN_INFO::pszFirstName, 40},
    {CDlgPhysicianInfo::IDC_LAST_NAME, &_S_PHYSICIAN_INFO::pszLastName, 40},
    {CDlgPhysicianInfo::IDC_ADDR_LINE1, &_S_PHYSICIAN_INFO::pszAddrLine1, 40},
    {CDlgPhysicianInfo::IDC_ADDR_LINE2, &_S_PHYSICIAN_INFO::pszAddrLine2, 40},
    {CDlgPhysicianInfo::IDC_CITY, &_S_PHYSICIAN_INFO::pszCity, 40},
    {CDlgPhysicianInfo::IDC_STATE_OR_PROV, &_S_PHYSICIAN_INFO::pszStateOrProv, 40},
    {CDlgPhysicianInfo::IDC_POSTAL_CODE, &_S_PHYSICIAN_INFO::pszPostalCode, 10},
    {CDlgPhysicianInfo::IDC_PHONE, &_S_PHYSICIAN_INFO::pszPhone, 25},
    {CDlgPhysicianInfo::IDC_EMERG_PHONE, &_S_PHYSICIAN_INFO::pszEmergPhone, 25},
    {CDlgPhysicianInfo::IDC_FAX, &_S_PHYSICIAN_INFO::pszFax, 25},
    {CDlgPhysicianInfo::IDC_EMAIL, &_S_PHYSICIAN_INFO::pszEmail, 40},
};

// An edit wide enough for its longest entry.
int EditWidth(int length) { return 40 + 7 * length; }

} // namespace

CDlgPhysicianInfo::CDlgPhysicianInfo(S_APP_CONTEXT* context, QWidget* parent, IUnknown* catalogue)
    : CDlgAppBase(context, IDD, parent), m_pCatalogue(catalogue)
{
    SetEscapeCancels(true); // Escape is Cancel
}

CDlgPhysicianInfo::~CDlgPhysicianInfo() = default;

int CDlgPhysicianInfo::DoModal()
{
    if (!OnInitDialog()) return -1;
    return platform::ui::RunModal(*this);
}

bool CDlgPhysicianInfo::OnInitDialog()
{
    if (!patient_dialogs::Site(this, IDC_OK) && !BuildLayout()) return false;
    try {
        LoadControls();
    } catch (const platform::com::ComError& error) {
        LogError(error.Code(), kInitContext, m_pAppContext->hErrorModule);
        return false;
    }
    // At the size of its layout now, so that when shown it centres itself
    // over its owner's window by that size and stays wholly on the screen.
    adjustSize();
    patient_dialogs::FocusControl(this, IDC_TITLE);
    return true;
}

bool CDlgPhysicianInfo::BuildLayout()
{
    using namespace patient_dialogs;
    auto* grid = new QGridLayout;
    int row = 0;
    for (const Field& field : kFields) {
        ControlSite* edit = HostTextEdit(this, field.id, field.length, kInitContext, m_pAppContext->hErrorModule);
        if (!edit) return false;
        edit->setFixedSize(EditWidth(field.length), kEditHeight);
        auto* label = new QLabel(QString::fromStdString(DialogText(unsigned(field.id))), this);
        label->setObjectName("label" + QString::number(field.id));
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1, Qt::AlignLeft);
        ++row;
    }
    const struct {
        int id;
        std::function<void()> click;
    } buttons[] = {
        {IDC_OK, [this] { OnOK(); }},
        {IDC_CANCEL, [this] { done(platform::ui::IDCANCEL); }},
        {IDC_HELP, [this] { DisplayHelp(0); }},
    };
    auto* column = new QVBoxLayout;
    for (const auto& button : buttons) {
        ControlSite* push = HostPush(this, button.id, DialogText(unsigned(button.id)), button.click, kInitContext,
                                     m_pAppContext->hErrorModule);
        if (!push) return false;
        push->setFixedSize(kButtonWidth, kButtonHeight);
        column->addWidget(push);
    }
    column->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->addLayout(grid);
    layout->addSpacing(kMargin);
    layout->addLayout(column);
    return true;
}

void CDlgPhysicianInfo::LoadControls()
{
    using namespace patient_dialogs;
    const bool edit = m_bEditMode && m_pRecord;
    const bool texts = m_pRecord && (m_bEditMode || m_bRecordTexts);
    setWindowTitle(QString::fromStdString(
        patient_dialogs::ResourceString(m_pAppContext->hResources, edit ? IDS_EDIT_PHYSICIAN : IDS_NEW_PHYSICIAN)));
    for (const Field& field : kFields) {
        std::string text;
        if (texts)
            text = platform::com::BstrToUtf8(m_pRecord->*field.text);
        else if (field.id == IDC_TITLE)
            text = patient_dialogs::ResourceString(m_pAppContext->hResources, IDS_TITLE_PRESET);
        SetEditText(*Site(this, field.id), text);
    }
}

void CDlgPhysicianInfo::ReadControls(_S_PHYSICIAN_INFO& record) const
{
    for (const Field& field : kFields)
        record.*field.text =
            platform::com::AllocBstr(patient_dialogs::EditText(*patient_dialogs::Site(this, field.id)));
}

void CDlgPhysicianInfo::OnOK()
{
    try {
        platform::com::ComPtr<IPhysicians> physicians;
        CheckResult(m_pCatalogue ? m_pCatalogue.As(physicians) : E_POINTER);
        CPhysicianInfoHolder entered;
        ReadControls(entered.Get());
        entered->orvyPhysicianID = m_pRecord ? m_pRecord->orvyPhysicianID : 0;
        _S_PHYSICIAN_INFO_VALIDATION validation{};
        const HRESULT hr = physicians->ValidatePhysicianInfo(&entered.Get(), &validation);
        if (SUCCEEDED(hr)) {
            if (m_pRecord) {
                FreePhysicianInfo(*m_pRecord);
                const std::uint32_t id = m_pRecord->orvyPhysicianID;
                *m_pRecord = entered.Get();
                m_pRecord->orvyPhysicianID = id;
                ZeroFillStruct52(entered.Get()); // the caller's record owns the strings now
            }
            done(platform::ui::IDOK);
            return;
        }
        if (hr == E_ODT_PHYSICIAN_EXISTS) {
            CDlgOrvValidate(this).DoModal(MSG_PHYSICIAN_DATA_REJECTED, false);
        } else if (validation.pszFirstName != DATA_VALID) {
            CDlgOrvValidate(this).DoModal(MSG_FIELD_REQUIRED, true,
                                          {patient_dialogs::ResourceString(m_pAppContext->hResources, IDS_FIRST_NAME)});
            patient_dialogs::FocusControl(this, IDC_FIRST_NAME);
        } else if (validation.pszLastName != DATA_VALID) {
            CDlgOrvValidate(this).DoModal(MSG_FIELD_REQUIRED, true,
                                          {patient_dialogs::ResourceString(m_pAppContext->hResources, IDS_LAST_NAME)});
            patient_dialogs::FocusControl(this, IDC_LAST_NAME);
        } else {
            // The catalogue could not check the entries: the user stays here
            // and the reason is in the log.
            LogError(hr, kOkContext, m_pAppContext->hErrorModule);
        }
    } catch (const platform::com::ComError& error) {
        LogError(error.Code(), kOkContext, m_pAppContext->hErrorModule);
    }
}

void CDlgPhysicianInfo::reject() { done(platform::ui::IDCANCEL); }
