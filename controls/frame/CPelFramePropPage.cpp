/*
 * Describes the frame's property page as a table: each row ties a dialog control id to a property
 * name, a kind of field and its label. The base page class receives the caption, template and size
 * from the constructor and asks for the table through Fields.
 */
#include "controls/frame/CPelFramePropPage.h"

#include "controls/module/PelControlsModule.h"
#include "controls/module/PelResources.h"

using platform::ui::COlePropertyPage;

namespace {

constexpr unsigned kCaption = 203; // "General"
constexpr int kTemplate = 101;

} // namespace

CPelFramePropPage::CPelFramePropPage()
    : COlePropertyPage(PelLoadString(kCaption), kTemplate, {250, 180}, "PelControls")
{
}

HRESULT CPelFramePropPage::UpdateRegistry(bool registering)
{
    return PelUpdateRegistry(kPelFramePropPageScript, registering);
}

const std::vector<COlePropertyPage::Field>& CPelFramePropPage::Fields() const
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<Field> fields = [] {
        using K = FieldKind;
        // Listed in the order of enumBorder, so index 4, Bump, is frameBorderBump.
        const std::vector<QString> borders{"None", "Regular", "Raised", "Sunken", "Bump", "Etched"};
        // Follows enumPos, column by column: index 5 is the bottom center.
        const std::vector<QString> positions{"Top left",   "Middle left",   "Bottom left",
                                             "Top center", "Middle center", "Bottom center",
                                             "Top right",  "Middle right",  "Bottom right"};
        return std::vector<Field>{
            {210, "InnerBorder", K::List, "Inner border", borders},
            {209, "OuterBorder", K::List, "Outer border", borders},
            {201, "ShowTop", K::Check, "Top", {}},
            {202, "ShowBottom", K::Check, "Bottom", {}},
            {203, "ShowLeft", K::Check, "Left", {}},
            {204, "ShowRight", K::Check, "Right", {}},
            {211, "DistanceApart", K::Number, "Distance apart", {}},
            {207, "PicturePos", K::List, "Picture position", positions},
            {217, "PicXOffset", K::Number, "Picture X offset", {}},
            {218, "PicYOffset", K::Number, "Picture Y offset", {}},
        };
    }();
    return fields;
}
