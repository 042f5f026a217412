/*
 * Reads the carbohydrate units into a plain list, looks units up in it, and converts numbers to
 * and from text through IPresentation. ReadCarbUnits and WholeNumberText throw on failure, while
 * ReadNumber returns false.
 */
#include "app/patient/CarbUnitList.h"

#include "app/shell/views/RecordHolder.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"

using namespace VELORVIADATALib;

void ReadCarbUnits(IUnits* units, CarbUnitList& list)
{
    if (!units) platform::com::ThrowComError(E_POINTER, "no unit store");
    CRecordArrayHolder<_S_CARB_INFO, FreeCarbInfo> records;
    platform::com::CheckHr(units->GetAllCarbsInfo(records.Receive(), records.ReceiveCount()),
                           "the carbohydrate units could not be read");
    // Filled apart and moved over at the end, so a failed read leaves the caller's list as it was.
    CarbUnitList read;
    for (const _S_CARB_INFO& record : records)
        read.push_back({record.eUnit, record.eCarbConv, platform::com::BstrToUtf8(record.pszName),
                        platform::com::BstrToUtf8(record.pszAbbr), record.dConvFactor});
    list = std::move(read);
}

const CarbUnit* FindCarbUnit(const CarbUnitList& list, _E_UNIT_OF_MEAS unit)
{
    // The search runs to the end, so the last of several equal units wins. The pointer leads into
    // the list and must not outlive a change to it; null means not found.
    const CarbUnit* found = nullptr;
    for (const CarbUnit& entry : list)
        if (entry.unit == unit) found = &entry;
    return found;
}

std::string WholeNumberText(IPresentation* presentation, double value)
{
    if (!presentation) platform::com::ThrowComError(E_POINTER, "no presentation");
    platform::com::Bstr text;
    platform::com::CheckHr(presentation->GetNumberAsDisplayText(value, 0, text.GetAddress()),
                           "the number could not be written");
    return text.ToUtf8();
}

bool ReadNumber(IPresentation* presentation, const std::string& text, double& value)
{
    if (!presentation) return false;
    platform::com::Bstr bstr(text);
    double read = 0;
    if (FAILED(presentation->GetValueFromText(bstr.Get(), &read))) return false;
    // Written only on success, so unreadable text leaves the caller's value alone.
    value = read;
    return true;
}
