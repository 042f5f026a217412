/*
 * Asks for the text of one tip in a modal dialog. OnInitDialog builds the controls and fills them
 * from m_caption and m_text, so both must be set before DoModal. OnOK tests what was typed and
 * writes m_text once it passes; the cancelling paths leave m_text as it was, so a caller should
 * take it after IDOK.
 */
#include "app/meter/CDlgAddEditTip.h"

#include "app/meter/DialogControls.h"
#include "VelUtilities/CDlgOrvValidate.h"
#include "VelUtilities/COrvEditMask.h"
#include "VelUtilities/PelControls.h"
#include "platform/com/Variant.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRunner.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

CDlgAddEditTip::CDlgAddEditTip(S_APP_CONTEXT* context, QWidget* parent) : CDlgAppBase(context, IDD, parent) {}

int CDlgAddEditTip::DoModal()
{
    if (!OnInitDialog()) return platform::ui::IDCANCEL;
    return platform::ui::RunModal(*this);
}

bool CDlgAddEditTip::OnInitDialog()
{
    using namespace meter_dialogs;
    platform::ui::ControlSite* edit = Find(*this, IDC_TEXT);
    // The controls are built on the first run and found by id afterwards, because Qt refuses a
    // second layout on the same widget. The caption and text below are refreshed on each run.
    if (!edit) {
        edit = Host(*this, IDC_TEXT, PelControlsLib::CLSID_PelMEdit, QSize(360, 22));
        auto* ok = Button(*this, IDC_OK, [this] { OnOK(); });
        auto* cancel = Button(*this, IDC_CANCEL, [this] { done(platform::ui::IDCANCEL); });
        auto* help = Button(*this, IDC_HELP, [this] { DisplayHelp(0); });
        if (!edit || !ok || !cancel || !help) return false;
        edit->Driver().Put(PelControlsLib::PelMEditDisp::EditMask,
                           platform::com::Variant(COrvEditMask::CreateEditMask(kMaxChars, COrvEditMask::CHARSET_X)));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 12, 12, 12);
        row->addWidget(edit, 0, Qt::AlignTop);
        auto* buttons = new QVBoxLayout;
        for (QWidget* button : {static_cast<QWidget*>(ok), static_cast<QWidget*>(cancel), static_cast<QWidget*>(help)})
            buttons->addWidget(button);
        buttons->addStretch();
        row->addLayout(buttons);
    }
    setWindowTitle(QString::fromStdString(m_caption));
    SetText(edit, m_text);
    edit->setFocus();
    return true;
}

void CDlgAddEditTip::OnOK()
{
    platform::ui::ControlSite* edit = meter_dialogs::Find(*this, IDC_TEXT);
    const std::string text = meter_dialogs::Text(edit);
    if (text.empty()) {
        CDlgOrvValidate(this).DoModal(MSG_FIELD_REQUIRED, true,
                                      {meter_dialogs::ProgramString(GetAppContext(), IDS_TIP_TEXT)});
        if (edit) edit->setFocus();
        return;
    }
    // A comma anywhere refuses the text: "eat, rest" keeps the dialog open with the focus back in
    // the edit.
    if (text.find(',') != std::string::npos) {
        CDlgOrvValidate(this).DoModal(MSG_TIP_COMMA_NOT_ALLOWED, true);
        if (edit) edit->setFocus();
        return;
    }
    m_text = text;
    done(platform::ui::IDOK);
}

// Qt calls this for Escape and for closing the window; without it the result would be QDialog's
// own code, not IDCANCEL.
void CDlgAddEditTip::reject() { done(platform::ui::IDCANCEL); }
