/*
 * Shows a small modeless window with one line of status text while other work goes on. Show builds
 * the content on first use and centres the window over its owner; SetStatusText then changes the
 * line and has it painted at once. Text set before the first Show is lost, as there is no control
 * yet to hold it.
 */
#include "app/patient/CDlgAutoImportStatus.h"

#include "app/patient/src/DialogControls.h"
#include "VelUtilities/PelControls.h"
#include "platform/com/Variant.h"
#include "platform/ui/ControlSite.h"

#include <QApplication>
#include <QVBoxLayout>

CDlgAutoImportStatus::CDlgAutoImportStatus(S_APP_CONTEXT* context, QWidget* mainWindow)
    : CDlgAppBase(context, IDD, mainWindow)
{
    setModal(false);
}

CDlgAutoImportStatus::~CDlgAutoImportStatus() = default;

void CDlgAutoImportStatus::Show()
{
    if (!m_text) {
        setWindowTitle(QString::fromStdString(DialogText(IDD)));
        m_text = patient_dialogs::HostControl(this, IDC_STATUS, PelControlsLib::CLSID_PelText,
                                              "_com_error in CDlgAutoImportStatus::Show", m_pAppContext->hErrorModule);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        if (m_text) {
            m_text->setMinimumSize(280, 22);
            layout->addWidget(m_text);
        }
        adjustSize();
    }
    if (QWidget* owner = parentWidget()) move(owner->geometry().center() - rect().center());
    show();
    m_shown = true;
}

void CDlgAutoImportStatus::SetStatusText(const std::string& text)
{
    if (auto* site = dynamic_cast<platform::ui::ControlSite*>(m_text))
        site->Driver().Put(PelControlsLib::PelStockDisp::Caption, platform::com::Variant(text));
    // The caller may be busy and not return to the event loop, so the new text is painted here.
    // User input stays queued, so a click cannot start something else in the middle of the
    // caller's work.
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
