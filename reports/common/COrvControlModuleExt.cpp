#include "reports/common/COrvControlModuleExt.h"

#include "VelUtilities/CResources.h"
#include "VelUtilities/ExResources.h"

#include <exception>

COrvControlModuleExt::COrvControlModuleExt(HINSTANCE module) : module_(module) {}

COrvControlModuleExt::~COrvControlModuleExt() = default;

bool COrvControlModuleExt::Init(unsigned long lcid)
{
    if (GetResourceInstance()) return true;
    return SetLocale(lcid);
}

bool COrvControlModuleExt::Term()
{
    satellite_.reset();
    locale_ = 0;
    return true;
}

bool COrvControlModuleExt::SetLocale(unsigned long lcid)
{
    if (lcid == locale_ && GetResourceInstance()) return true;
    try {
        // CResources frees what it holds before it loads: load into a new
        // one so that a failure leaves the held satellite in place.
        auto loaded = std::make_unique<CResources>();
        loaded->Load(lcid, module_);
        satellite_ = std::move(loaded);
    } catch (const ExResources&) {
        return false;
    } catch (const std::exception&) {
        return false; // out of memory or a file-system failure while looking
    }
    locale_ = lcid;
    return true;
}

const platform::locale::SatelliteBundle* COrvControlModuleExt::GetResourceInstance() const
{
    return satellite_ ? satellite_->Get() : nullptr;
}

COrvControlModuleExt& ThisControlModule()
{
    static COrvControlModuleExt module(platform::sys::ThisModule());
    return module;
}
