/*
 * Shows the About box with the product version of the running executable. DoModal prepares the
 * dialog before the modal loop starts: OnInitDialog has BuildLayout create the hosted controls and
 * labels, then writes the version into its control. The controls are found again by id among the
 * dialog's child sites. If preparation fails, DoModal returns -1 and nothing is shown.
 */
#include "app/shell/frame/CDlgAbout.h"

#include "app/shell/frame/COrvOccManager.h"
#include "app/shell/registry/CVersionInfo.h"
#include "VelUtilities/PelControls.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/Variant.h"
#include "platform/sys/Library.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRunner.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// The version text's buffer: 523 characters and the terminating zero.
constexpr std::size_t kVersionLength = 523;
// The space between the texts and the dialog's edges, as in the message box.
constexpr int kMargin = 12;

} // namespace

CDlgAbout::CDlgAbout(S_APP_CONTEXT* context, QWidget* parent) : CDlgAppBase(context, IDD, parent) {}

int CDlgAbout::DoModal()
{
    try {
        if (!OnInitDialog()) return -1;
    } catch (const ExVersion&) {
        return -1; // the version read has written its log line
    }
    return platform::ui::RunModal(*this);
}

bool CDlgAbout::OnInitDialog()
{
    if (!BuildLayout()) return false;
    CVersionInfo info(platform::sys::ModuleFileName(platform::sys::ExecutableModule()));
    // One element longer than the length passed on and zeroed, so the text stays terminated even
    // at the full 523 characters.
    char version[kVersionLength + 1] = {};
    info.ProductVersion(version, kVersionLength);
    Control(IDC_VERSION)->Driver().Put(PelControlsLib::PelStockDisp::Caption, platform::com::Variant(version));
    return true;
}

platform::ui::ControlSite* CDlgAbout::Control(int controlId) const
{
    // Gives null when no site has the id, which BuildLayout uses to tell that the controls are
    // still to be made.
    for (auto* site : findChildren<platform::ui::ControlSite*>())
        if (site->ControlId() == controlId) return site;
    return nullptr;
}

bool CDlgAbout::BuildLayout()
{
    // Once the dialog is built, a later DoModal keeps its controls and layout, and just the
    // version text is written again.
    if (Control(IDC_VERSION)) return true; // built before
    setWindowTitle(QString::fromStdString(DialogText(IDD)));
    auto label = [this](int id) {
        auto* text = new QLabel(QString::fromStdString(DialogText(unsigned(id))), this);
        // The id as object name lets a label be found by its number, as it has no control site.
        text->setObjectName(QString::number(id));
        return text;
    };
    // Both controls come through the program's own sites.
    auto host = [this](int id, const CLSID& clsid, QSize size) -> platform::ui::ControlSite* {
        platform::ui::ControlSite* site = COrvOccManager::Instance().CreateSite(this, id);
        site->setFixedSize(size);
        // A failing control is logged here and reported as null, so the callers need no error
        // code.
        const HRESULT hr = site->Create(clsid);
        if (FAILED(hr)) {
            LogError(hr, "_com_error in CDlgAbout::OnInitDialog", m_pAppContext->hErrorModule);
            return nullptr;
        }
        return site;
    };
    platform::ui::ControlSite* version = host(IDC_VERSION, PelControlsLib::CLSID_PelText, QSize(160, 20));
    // The button is tried only after the version control succeeded, so the single check of ok
    // covers both.
    platform::ui::ControlSite* ok = version ? host(IDC_OK, PelControlsLib::CLSID_PelPush, QSize(80, 26)) : nullptr;
    if (!ok) return false;
    // The version sits on the dialog's own background like the labels around it.
    version->Driver().Put(PelControlsLib::PelStockDisp::BackColor, platform::com::Variant(LONG(GetBackColor())));
    ok->Driver().Put(PelControlsLib::PelStockDisp::Caption, platform::com::Variant(DialogText(IDC_OK)));
    // A click closes the dialog with IDOK as its result, which ends the modal loop.
    ok->Events().On(PelControlsLib::PelStockDisp::Click, [this] { done(platform::ui::IDOK); });

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    grid->addWidget(label(IDC_NAME), 0, 0, 1, 2);
    grid->addWidget(label(IDC_VERSION_LABEL), 1, 0);
    grid->addWidget(version, 1, 1);
    grid->addWidget(label(IDC_COPYRIGHT), 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    grid->addLayout(buttons, 3, 0, 1, 2);
    return true;
}
