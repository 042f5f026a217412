#pragma once
// The navigation's exception and the codes of its group. COM failures met on
// the way are carried with their own codes.
#include "VelUtilities/ExOrvia.h"

inline constexpr HRESULT E_NAV_CREATE_CONTROL_FAILED =
    static_cast<HRESULT>(0xCFFF0002); // a view could not create its control
inline constexpr HRESULT E_NAV_SCREEN_NOT_FOUND = static_cast<HRESULT>(0xCFFF0004); // no screen matches a search
inline constexpr HRESULT E_NAV_NO_COMMAND_ID =
    static_cast<HRESULT>(0xCFFF0005); // every custom-screen command id is taken

class ExNavigation : public ExOrvia {
public:
    explicit ExNavigation(HRESULT code) : ExOrvia(code) {}
};
