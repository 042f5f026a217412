#pragma once
// A container for controls hosted in tests and benchmarks: a widget that
// answers the ambient properties a test puts in `ambients`, and no others.
#include "platform/com/Variant.h"
#include "platform/ui/AmbientSource.h"

#include <QWidget>

#include <map>

namespace beacon_testing {

class AmbientContainer : public QWidget, public platform::ui::AmbientSource {
public:
    std::map<DISPID, platform::com::Variant> ambients;
    bool AmbientProperty(DISPID id, VARIANT* value) override
    {
        auto it = ambients.find(id);
        if (it == ambients.end()) return false;
        static_cast<platform::com::Variant&>(*value) = it->second;
        return true;
    }
};

} // namespace beacon_testing
