// Driver of the Meridel meter through the Tellin infrared key: the Solenne
// driver's twin with a longer read time-out, a compared model text and a few
// different configuration answers, on the older framework variant.

#include <optional>
#include <string>

#include "drivers/api/JxDriverApi.h"
#include "drivers/framedtext/CommonExports.h"
#include "drivers/framedtext/ConnectOptions.h"
#include "drivers/framedtext/FramedDriver.h"
#include "drivers/framedtext/SolenneItems.h"

using namespace beacon::framedtext;

namespace {

const char kMeterName[] = "Glimra Meridel & Tellin";

FramedDriver& driver()
{
    static FramedDriver instance(kTellinVariant, kMeterName, "VelTLN32.dll");
    return instance;
}

int32_t maxRecords = 0;

// A decimal number without leading zeros; "0" for a text that is no number.
std::string asDecimal(const std::string& text)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return "0";
    const size_t first = text.find_first_not_of('0');
    return first == std::string::npos ? "0" : text.substr(first);
}

// The configuration items this meter answers its own way.
std::optional<int32_t> ownConfigItem(FramedDriver& d, int16_t item, char* result)
{
    std::string text;
    switch (item) {
    case CI_SERIALNUM:
        if (readConfigItem(d, "3", result, &text) != 0) return 1;
        copyText(result, JX_TEXT_BUFFER_SIZE, asDecimal(text));
        return 0;
    case CI_TRANSMITTIME:
        if (readConfigItem(d, "2", result, &text) != 0) return 1;
        copyText(result, JX_TEXT_BUFFER_SIZE, text == "03B" ? "15" : "70");
        return 0;
    default: return std::nullopt;
    }
}

const ConfigItemRules kConfigRules{"1", true, ownConfigItem};

} // namespace

JX_EXPORT int32_t JX_GetMtrOnline(char* driverName, int16_t comPort, char* meterName)
{
    FramedDriver& d = driver();
    d.beginOnline(driverName, meterName);
    maxRecords = 0;
    const uint32_t fromRegistry = registryConnectOptions(kMeterName, false);
    MeterConnection& c = d.connection();
    c.setOption(kOptionReadTimeout, 1000, false);
    const uint32_t options = kOptForeignProbe | kOptNoTimeoutCommand | fromRegistry;
    if (!c.connect(comPort, "0100", options)) return 1;
    if (!readMaxRecords(d, maxRecords)) return 1;
    return d.online(driverName, meterName);
}

JX_EXPORT int32_t JX_GetMtrConfig(int16_t item, char* result)
{
    return answerConfigItem(driver(), item, result, kConfigRules);
}

JX_EXPORT int32_t JX_GetParameterConfig(int16_t entrySize, PARAMETERINFO* entries)
{
    FramedDriver& d = driver();
    d.begin();
    const PARAMETERINFO info[] = {{10, MP_BG, static_cast<int16_t>(maxRecords), 0, 0}};
    return fillEntries(d.error(), entrySize, entries, info);
}

BEACON_FRAMED_COMMON_EXPORTS(driver)
BEACON_SOLENNE_STYLE_EXPORTS(driver)
