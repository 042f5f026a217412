#pragma once
// The frame control's property page: borders, sides, distance and picture
// placement of the frame (or frames) it is given, by dialog control id.
#include "platform/ui/COlePropertyPage.h"

#include "PelControls/PelControlsIds.h"

class CPelFramePropPage : public platform::ui::COlePropertyPage {
public:
    static constexpr CLSID Clsid = PelControlsLib::CLSID_PelFramePropPage;
    static constexpr bool NotAggregatable = true;
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CPelFramePropPage, IPropertyPage>();
    }
    static HRESULT UpdateRegistry(bool registering);

    CPelFramePropPage();

protected:
    const std::vector<Field>& Fields() const override;
};
