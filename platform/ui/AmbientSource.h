#pragma once
// A widget that answers the ambient properties of the controls placed inside
// it (directly or deeper): a control site asks its nearest ancestor that is one.
#include "platform/com/Variant.h"

namespace platform::ui {

inline constexpr DISPID DISPID_AMBIENT_BACKCOLOR = -701;
inline constexpr DISPID DISPID_AMBIENT_DISPLAYNAME = -702;
inline constexpr DISPID DISPID_AMBIENT_FONT = -703;
inline constexpr DISPID DISPID_AMBIENT_FORECOLOR = -704;
inline constexpr DISPID DISPID_AMBIENT_LOCALEID = -705;
inline constexpr DISPID DISPID_AMBIENT_USERMODE = -709;
inline constexpr DISPID DISPID_AMBIENT_DISPLAYASDEFAULT = -713;
inline constexpr DISPID DISPID_AMBIENT_PALETTE = -726;

class AmbientSource {
public:
    // Fills `value` and answers true when this source knows ambient `id`.
    virtual bool AmbientProperty(DISPID id, VARIANT* value) = 0;

protected:
    ~AmbientSource() = default;
};

} // namespace platform::ui
