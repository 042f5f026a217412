/*
 * Carries values between the stores and the exchange file: it frees a record's strings, converts
 * numbers and dates, and decides which failed reads end an export.
 */
#include "importexport/server/StoreCalls.h"

#include <charconv>
#include <cmath>

#include "VelKjfFormat/FormatError.h"

namespace ImportExport {

StoredPatientInfo::~StoredPatientInfo()
{
    for (BSTR text : {pszPatientID, pszFirstName, pszLastName, pszMiddleInitial, pszAddrLine1, pszAddrLine2, pszCity,
                      pszStateOrProv, pszCountry, pszPostalCode, pszPhone})
        SysFreeString(text);
}

std::string Utf8(BSTR text) { return platform::com::BstrToUtf8(text); }

double FileFloatToDouble(float value)
{
    // Infinity and NaN become 0.
    if (!std::isfinite(value)) return 0.0;
    char text[64];
    // The float's shortest text is read back as a double: 0.1F is written "0.1", which parses to
    // 0.1.
    const auto written = std::to_chars(text, text + sizeof text, value);
    double result = value;
    std::from_chars(text, written.ptr, result);
    return result;
}

std::int32_t DayOfWeek(double oleDate)
{
    // 30 December 1899, day 0, was a Saturday.
    const auto day = static_cast<std::int64_t>(std::floor(oleDate));
    // Adding 7 again keeps early dates in range: day -8 gives -2, then 5, so 6, a Friday.
    return static_cast<std::int32_t>(((day + 6) % 7 + 7) % 7 + 1);
}

void CheckExportRead(HRESULT hr, const char* what)
{
    constexpr HRESULT c_nothingStored = static_cast<HRESULT>(0xCFCF0002U);
    if (SUCCEEDED(hr) || hr == c_nothingStored) return;
    if (hr == E_OUTOFMEMORY) platform::com::ThrowComError(hr, what);
    throw VelKjfFormat::FormatError(VelKjfFormat::E_IMX_FORMAT,
                                    std::string(what) + " could not be read from the patient data store");
}

} // namespace ImportExport
