#pragma once
// Enumerations of the control library's type library, shared by the controls,
// their property pages and the wrappers that drive them.
#include <cstdint>

namespace PelControlsLib {

enum enumPos : std::int32_t {
    posTopLeft = 0,
    posMiddleLeft = 1,
    posBottomLeft = 2,
    posTopCenter = 3,
    posMiddleCenter = 4,
    posBottomCenter = 5,
    posTopRight = 6,
    posMiddleRight = 7,
    posBottomRight = 8,
};

enum enumBorder : std::int32_t {
    borderNone = 0,
    borderRegular = 1,
    borderRaised = 2,
    borderSunken = 3,
    frameBorderBump = 4,
    frameBorderEtched = 5,
};

enum enumArrowSize : std::int32_t { ArrowSmall = 0, ArrowLarge = 1 };
enum enumAlignment : std::int32_t { AlignLeft = 0, AlignRight = 1, AlignCenter = 2 };
enum enumCaseType : std::int32_t { CaseNone = 0, CaseUpper = 1, CaseLower = 2 };
enum enumPicStyle : std::int32_t { UserDefined = 0, Style1 = 1, Style2 = 2, Style3 = 3 };
enum enumComboStyle : std::int32_t { ComboStyleCombo = 0, ComboStyleList = 1 };
enum enumTimeFormat : std::int32_t { Format_Date = 0, Format_Time = 1 };
enum enumScrollType : std::int32_t { Horizontal = 0, Vertical = 1 };

} // namespace PelControlsLib
