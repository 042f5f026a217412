/*
 * Lays out a dialog showing the name and birth date from Ident() together with the grid its base
 * class hands in, and ends with a code for the user's choice: 4 for new, 5 for skip, 2 for cancel.
 * New is refused while a complete identity matches a patient in Listed().
 */
#include "app/patient/CDlgPatientMismatch.h"

#include "app/patient/ImportIdentity.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/COrvMessageText.h"
#include "platform/com/Bstr.h"

using platform::com::BstrToUtf8;

namespace {

// The dialog's own prompt above the file patient's name.
constexpr int IDC_PROMPT = 1335;

} // namespace

CDlgPatientMismatch::CDlgPatientMismatch(S_APP_CONTEXT* context, QWidget* parent)
    : CDlgImportTarget(context, IDD, parent, IDC_GRID, IDC_IMPORT_INTO)
{}

void CDlgPatientMismatch::BuildLayout(CListBoxGrid* grid)
{
    // Without a resource module or the string, the name is the first name, a space and the last
    // name; a resource pattern can swap them.
    const std::string pattern =
        m_pAppContext->hResources ? m_pAppContext->hResources->FindString(IDS_NAME).value_or("%1 %2") : "%1 %2";
    const std::string name =
        COrvMessageText::ExpandInserts(pattern, {BstrToUtf8(Ident().pszFirstName), BstrToUtf8(Ident().pszLastName)});
    LayOut({Text(IDC_PROMPT, DialogText(IDC_PROMPT)), Text(IDC_NAME, name),
            Text(IDC_BIRTH_DATE, import_identity::BirthDateText(Ident().dtDateOfBirth, m_pAppContext->lcid))},
           grid,
           {Push(IDC_IMPORT_INTO, [this] { OnClickImportInto(); }), Push(IDC_NEW, [this] { OnClickNew(); }),
            Push(IDC_SKIP, [this] { done(5); }), Push(IDC_CANCEL, [this] { done(2); }),
            Push(IDC_HELP, [this] { DisplayHelp(0); })});
}

void CDlgPatientMismatch::OnClickNew()
{
    // An incomplete identity or an absent list skips the check and ends with 4.
    if (import_identity::IsComplete(Ident()) && Listed())
        for (std::uint32_t i = 0; i < Listed()->size(); ++i)
            if (import_identity::MatchesGivenFields(Ident(), Listed()->Patient(i))) {
                CDlgOrvMessage(this).DoModal(MSG_PATIENT_EXISTS,
                                             CDlgOrvMessage::DLG_ICON_WARNING | CDlgOrvMessage::DLG_CONTINUE);
                return;
            }
    done(4);
}

// Qt calls this for Escape; it gives 2 like the cancel button, not QDialog's own 0.
void CDlgPatientMismatch::reject() { done(2); }
