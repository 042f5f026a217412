/*
 * Shows a message of the message table as a modal window, whichever thread asks. DoModal gets the
 * title and text on the asking thread, then has Run build, tag and run the window on the GUI
 * thread. When the window cannot be shown, the reason is logged and the caller gets kNotCreated.
 */
#include "VelUtilities/CDlgOrvMessage.h"

#include "CDlgOrvMessageWindow.h"

#include "VelUtilities/COrvMessageText.h"
#include "VelUtilities/Locale.h"

#include "platform/ui/DialogTags.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/ModalRunner.h"

#include <QThread>
#include <QtGlobal>

#include <exception>

CDlgOrvMessage::CDlgOrvMessage(QWidget* parent) : parent_(parent) {}

int CDlgOrvMessage::DoModal(std::uint32_t messageId, std::uint32_t type, const std::vector<std::string>& inserts)
{
    m_messageId = messageId;
    m_type = type;
    // A title already there is kept together with its text; the inserts then reach only the
    // window's tag.
    if (m_title.empty()) GetDialogText(messageId, m_title, m_text, inserts);
    int result = kNotCreated;
    // Taken before the switch of threads, because inside Run the current thread is the GUI thread.
    Qt::HANDLE asking = QThread::currentThreadId();
    if (!platform::ui::RunOnGuiThread([&] { result = Run(inserts, asking); }))
        qWarning("CDlgOrvMessage: message 0x%08X not shown: no GUI thread took it", unsigned(messageId));
    return result;
}

void CDlgOrvMessage::GetDialogText(std::uint32_t messageId, std::string& title, std::string& text,
                                   const std::vector<std::string>& inserts)
{
    // The bundle is null until VelUtilities::SetLocale has succeeded, and is passed on as it is.
    COrvMessageText::GetDialogText(VelUtilities::GetErrorModule(), messageId, inserts, title, text);
}

int CDlgOrvMessage::Run(const std::vector<std::string>& inserts, void* askingThread) const
{
    // Runs inside the event loop on a worker's behalf, so nothing may leave it.
    try {
        CDlgOrvMessageWindow window(parent_, m_type, m_messageId, m_title, m_text);
        if (!window.IsCreated()) {
            qWarning("CDlgOrvMessage: message 0x%08X not shown: its controls could not be created",
                     unsigned(m_messageId));
            return kNotCreated;
        }
        platform::ui::TagMessage(window, m_messageId, m_type, inserts, askingThread);
        return platform::ui::RunModal(window);
    } catch (const std::exception& e) {
        qWarning("CDlgOrvMessage: message 0x%08X not shown: %s", unsigned(m_messageId), e.what());
    } catch (...) {
        qWarning("CDlgOrvMessage: message 0x%08X not shown", unsigned(m_messageId));
    }
    return kNotCreated;
}
