#include "server/PatientMethod.h"

#include <cstdio>
#include <string>

#include "common/errorlog/ErrorLog.h"

namespace MetaPatient {

void WriteLogLine(std::string_view code, std::string_view message)
{
    // The log writer's own failures are not reported anywhere.
    WriteErrorLog(std::string(code).c_str(), std::string(message).c_str());
}

const char* HexCode(HRESULT hr, char (&buffer)[16])
{
    std::snprintf(buffer, sizeof buffer, "0x%X", static_cast<unsigned>(hr));
    return buffer;
}

} // namespace MetaPatient
