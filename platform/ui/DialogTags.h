#pragma once
// What a dialog says about itself to whoever runs it modally (the test
// runner answers and records runs by it): the template id of a dialog built
// after a template, and for a message dialog its message id, dialog type,
// inserts and the thread that asked for it (a worker's question is shown on
// the GUI thread). Kept as dynamic properties of the dialog.
#include <QDialog>
#include <QStringList>
#include <QThread>

#include <cstdint>
#include <string>
#include <vector>

namespace platform::ui {

inline constexpr char kTemplateIdTag[] = "beaconTemplateId";
inline constexpr char kMessageIdTag[] = "beaconMessageId";
inline constexpr char kMessageTypeTag[] = "beaconMessageType";
inline constexpr char kMessageInsertsTag[] = "beaconMessageInserts";
inline constexpr char kAskingThreadTag[] = "beaconAskingThread";

inline void TagTemplate(QDialog& dialog, std::uint32_t templateId)
{
    dialog.setProperty(kTemplateIdTag, QVariant::fromValue(templateId));
}

// `askingThread`: QThread::currentThreadId() of the thread that asked.
inline void TagMessage(QDialog& dialog, std::uint32_t messageId, std::uint32_t type,
                       const std::vector<std::string>& inserts, Qt::HANDLE askingThread)
{
    QStringList texts;
    for (const std::string& insert : inserts) texts << QString::fromStdString(insert);
    dialog.setProperty(kMessageIdTag, QVariant::fromValue(messageId));
    dialog.setProperty(kMessageTypeTag, QVariant::fromValue(type));
    dialog.setProperty(kMessageInsertsTag, texts);
    dialog.setProperty(kAskingThreadTag, QVariant::fromValue(reinterpret_cast<quintptr>(askingThread)));
}

} // namespace platform::ui
