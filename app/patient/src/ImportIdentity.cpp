#include "app/patient/ImportIdentity.h"

#include "VelUtilities/CLocaleDateTime.h"
#include "platform/com/Bstr.h"
#include "platform/locale/Locale.h"

using VELMETAPATIENTLib::_S_PATIENT_IDENT;
using VELMETAPATIENTLib::_S_PATIENT_INFO;

namespace import_identity {

namespace {

// The short date's field holds at most 20 characters.
constexpr int kDateLength = 21;

std::string Text(BSTR text) { return platform::com::BstrToUtf8(text); }

bool SameText(BSTR a, BSTR b)
{
    return platform::locale::CompareText(Text(a), Text(b), platform::locale::CompareIgnoreCase) == 0;
}

} // namespace

bool IsComplete(const _S_PATIENT_IDENT& ident)
{
    return !Text(ident.pszFirstName).empty() && !Text(ident.pszLastName).empty();
}

bool MatchesGivenFields(const _S_PATIENT_IDENT& ident, const _S_PATIENT_INFO& stored)
{
    if (!Text(ident.pszFirstName).empty() && !SameText(ident.pszFirstName, stored.pszFirstName)) return false;
    if (!Text(ident.pszLastName).empty() && !SameText(ident.pszLastName, stored.pszLastName)) return false;
    if (!Text(ident.pszMiddleInitial).empty() && !SameText(ident.pszMiddleInitial, stored.pszMiddleInitial))
        return false;
    return ident.dtDateOfBirth == 0.0 || ident.dtDateOfBirth == stored.dtDateOfBirth;
}

bool IsUnknownBirthDate(DATE date)
{
    // 1900-01-01 as an OLE date.
    constexpr DATE kFirstOf1900 = 2.0;
    return date == 0.0 || date == kFirstOf1900;
}

bool IsCheckedMatch(const _S_PATIENT_IDENT& ident, const _S_PATIENT_INFO& stored)
{
    return IsComplete(ident) && !IsUnknownBirthDate(ident.dtDateOfBirth) && MatchesGivenFields(ident, stored) &&
           SameText(ident.pszMiddleInitial, stored.pszMiddleInitial);
}

std::string BirthDateText(DATE date, unsigned long appLcid)
{
    if (date == 0.0) return {};
    char text[kDateLength] = {};
    CLocaleDateTime(platform::locale::UserDefaultLocale(), appLcid).Format(date, "%l", text, kDateLength);
    return text;
}

} // namespace import_identity
