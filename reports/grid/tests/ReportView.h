#pragma once
// A report view as the control tests host a report control in it: it
// answers the ambient properties set in `ambients` and records the property
// notices of the report control (site id 103).
#include "platform/com/Variant.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/ControlHost.h"

#include <QWidget>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace grid_report_testing {

inline constexpr int kReportControlId = 103; // the view's report control

// A module beside the programs of the build.
inline std::string ModulePath(const char* name) { return std::string(std::getenv("BEACON_BIN_DIR")) + "/" + name; }

class View : public QWidget, public platform::ui::AmbientSource, public platform::ui::ControlHost {
public:
    std::map<DISPID, platform::com::Variant> ambients;
    std::vector<DISPID> changed;
    bool AmbientProperty(DISPID id, VARIANT* value) override
    {
        auto it = ambients.find(id);
        if (it == ambients.end()) return false;
        static_cast<platform::com::Variant&>(*value) = it->second;
        return true;
    }
    // Only the report's own notices (its hosted controls' reach the view too).
    void OnControlChanged(int controlId, DISPID id) override
    {
        if (controlId == kReportControlId) changed.push_back(id);
    }
    bool OnControlRequestEdit(int, DISPID) override { return true; }
};

} // namespace grid_report_testing
