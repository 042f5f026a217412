/*
 * Converts the record's BSTR name parts to UTF-8 and expands a resource pattern with them, so the
 * pattern settles their order and punctuation.
 */
#include "app/patient/src/PatientNameText.h"

#include "app/patient/src/DialogControls.h"
#include "VelUtilities/COrvMessageText.h"
#include "platform/com/Bstr.h"

#include <vector>

namespace patient_dialogs {

std::string PatientNameText(const platform::locale::SatelliteBundle* bundle,
                            const VELMETAPATIENTLib::_S_PATIENT_INFO& record)
{
    using platform::com::BstrToUtf8;
    const std::string initial = BstrToUtf8(record.pszMiddleInitial);
    // The count must fit the pattern picked below by the same test: the last name is the third
    // insert with an initial, the second without.
    const std::vector<std::string> inserts =
        initial.empty()
            ? std::vector<std::string>{BstrToUtf8(record.pszFirstName), BstrToUtf8(record.pszLastName)}
            : std::vector<std::string>{BstrToUtf8(record.pszFirstName), initial, BstrToUtf8(record.pszLastName)};
    const std::string pattern =
        ResourceString(bundle, initial.empty() ? IDS_PATIENT_NAME : IDS_PATIENT_NAME_WITH_INITIAL);
    return COrvMessageText::ExpandInserts(pattern, inserts);
}

} // namespace patient_dialogs
