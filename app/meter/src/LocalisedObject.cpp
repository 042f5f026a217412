#include "app/meter/LocalisedObject.h"

#include "VelUtilities/ILocale.h"
#include "platform/com/Activation.h"
#include "platform/com/ComError.h"

#include <string>

namespace meter_dialogs {

platform::com::ComPtr<IUnknown> OpenLocalised(const S_APP_CONTEXT* context, const CLSID& clsid, const char* name)
{
    using platform::com::CheckHr;
    platform::com::ComPtr<IUnknown> object;
    CheckHr(object.CreateInstance(clsid), name);
    CheckHr(OleRun(object.Get()), name);
    ILocale* locale = nullptr;
    CheckHr(object->QueryInterface(ILocale::Iid, reinterpret_cast<void**>(&locale)), (std::string(name) + " ILocale").c_str());
    context->ApplyLocale(locale);
    return object;
}

} // namespace meter_dialogs
