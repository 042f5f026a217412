/*
 * Makes BSTRs from text and writes error-log lines; the two failure loggers return the code they
 * log.
 */
#include "server/ComHelpers.h"

#include <cstdio>

#include "common/errorlog/ErrorLog.h"

namespace OrviaData {

BSTR NewBstr(std::string_view text)
{
    // An empty text gets a zero-length string, not null, so null here means the allocation failed.
    BSTR result = text.empty() ? SysAllocStringLen(u"", 0) : platform::com::AllocBstr(text);
    if (!result) throw ExOutOfMemory{};
    return result;
}

void WriteLogLine(std::string_view code, std::string_view message)
{
    // The log writer's own failures are not reported anywhere.
    WriteErrorLog(std::string(code).c_str(), std::string(message).c_str());
}

HRESULT LogOutOfMemory(std::string_view where)
{
    WriteLogLine("E_OUTOFMEMORY", "In " + std::string(where));
    return E_OUTOFMEMORY;
}

HRESULT LogUnexpected(std::string_view where)
{
    WriteLogLine("E_UNEXPECTED", "In " + std::string(where));
    return E_UNEXPECTED;
}

std::string HexCode(HRESULT hr)
{
    char text[16];
    // E_FAIL, for example, gives "0x80004005".
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(hr));
    return text;
}

} // namespace OrviaData
