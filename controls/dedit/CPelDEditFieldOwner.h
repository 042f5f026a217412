#pragma once
// What the date/time edit's fields need of their control: the members they
// show and step, the shown text and its selection, and the locale. The
// control implements it; tests drive the fields through a small fake.
#include "platform/locale/Locale.h"

#include <string>

// The control's members a field stands for.
enum class DEditMember { Day, Month, Year, Hour, Minute };

class CPelDEditFieldOwner {
public:
    virtual short GetMember(DEditMember member) const = 0;
    // Writes a member as typed text reads it, without the change handling.
    virtual void StoreMember(DEditMember member, short value) = 0;
    // Writes a member and runs its change handling (value rebuilt, text set, modified).
    virtual void ChangeMember(DEditMember member, short value) = 0;
    virtual bool GetForceFourDigitYears() const = 0;
    // The edit element's text (UTF-8) and its selection, in characters.
    virtual std::string GetEditText() const = 0;
    virtual void SetEditSel(int start, int end, bool noScroll) = 0;
    // The container's ambient locale; 0 when it names none.
    virtual platform::locale::LCID GetAmbientLocale() const = 0;

protected:
    ~CPelDEditFieldOwner() = default;
};

// A locale text the fields use: the short date and time pictures come from
// the user's default locale, names and designators from the ambient locale
// (the user's default when the ambient one answers nothing).
std::string DEditLocaleString(platform::locale::LocaleItem item, const CPelDEditFieldOwner& owner);
