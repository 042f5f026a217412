#include "app/meter/MeterNotify.h"

#include "platform/ui/WindowMessages.h"

UINT MeterNotifyMessage()
{
    static const UINT message = platform::ui::RegisterWindowMessage("c_MeterNotify");
    return message;
}
