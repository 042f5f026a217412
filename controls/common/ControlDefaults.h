#pragma once
// What several controls of the library share: the default caption, the font
// a caption is drawn with, clamping of enumerated values.
#include "controls/painting/CFontHolder.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/ui/COleControl.h"

#include <string>

// The container's display name for the control, else `fallback`.
std::string DefaultCaption(const platform::ui::COleControl& control, const char* fallback);

// A value outside lo..hi becomes `fallback`.
inline short ClampOr(short value, short lo, short hi, short fallback)
{
    return value < lo || value > hi ? fallback : value;
}

// How a caption's font differs from the font it is based on.
struct FontOverride {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int points = 0; // 0: keep the size
};
// A copy of `base` (null: none) with the overrides; false when there is no base font.
bool MakeFontCopy(platform::gdi::HFONT base, const FontOverride& how, CFontHolder& copy);
// Only bold, the rest kept as the base has it.
bool MakeBoldCopy(platform::gdi::HFONT base, CFontHolder& copy);

// A base class's member as a member of the derived class F, as dispatch tables take them.
template <class F, class R, class B>
auto AsMemberOf(R (B::*member)() const)
{
    return static_cast<R (F::*)() const>(member);
}
template <class F, class A, class B>
auto AsMemberOf(void (B::*member)(A))
{
    return static_cast<void (F::*)(A)>(member);
}
template <class F, class B>
auto AsMemberOf(void (B::*member)())
{
    return static_cast<void (F::*)()>(member);
}
