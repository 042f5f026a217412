#include "app/patient/CDlgSelectPatient.h"

#include "platform/com/Bstr.h"

using platform::com::BstrToUtf8;

namespace {

// The dialog's own prompt above the file patient's name.
constexpr int IDC_PROMPT = 1724;

} // namespace

CDlgSelectPatient::CDlgSelectPatient(S_APP_CONTEXT* context, QWidget* parent)
    : CDlgImportTarget(context, IDD, parent, IDC_GRID, IDC_IMPORT_INTO)
{}

void CDlgSelectPatient::BuildLayout(CListBoxGrid* grid)
{
    LayOut({Text(IDC_PROMPT, DialogText(IDC_PROMPT)), Text(IDC_FIRST_NAME, BstrToUtf8(Ident().pszFirstName)),
            Text(IDC_LAST_NAME, BstrToUtf8(Ident().pszLastName)), Text(IDC_FOLDER, m_folder)},
           grid,
           {Push(IDC_IMPORT_INTO, [this] { OnClickImportInto(); }), Push(IDC_NEW, [this] { done(4); }),
            Push(IDC_HELP, [this] { DisplayHelp(0); })});
}

void CDlgSelectPatient::reject() { done(2); }
