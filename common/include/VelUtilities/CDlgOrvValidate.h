#pragma once
// The message dialog for input that fails validation: the message with
// Continue (and Help when asked) and the warning icon.
#include "VelUtilities/CDlgOrvMessage.h"

class CDlgOrvValidate : public CDlgOrvMessage {
public:
    explicit CDlgOrvValidate(QWidget* parent = nullptr) : CDlgOrvMessage(parent) {}

    // Shows message `messageId` with `inserts`; answers 3 (Continue), 2 when
    // the window is closed, -1 when the dialog cannot be made.
    int DoModal(std::uint32_t messageId, bool help, const std::vector<std::string>& inserts = {});
};
