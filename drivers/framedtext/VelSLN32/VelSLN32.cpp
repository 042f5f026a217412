// Driver of the Glimra Solenne blood-glucose meter: blood-glucose results, the
// meter's date, time and unit, a few configuration facts and memory clear.

#include <optional>
#include <string>

#include "drivers/api/JxDriverApi.h"
#include "drivers/framedtext/CommonExports.h"
#include "drivers/framedtext/ConnectOptions.h"
#include "drivers/framedtext/FramedDriver.h"
#include "drivers/framedtext/SolenneItems.h"

using namespace beacon::framedtext;

namespace {

const char kMeterName[] = "Glimra Solenne";

FramedDriver& driver()
{
    static FramedDriver instance(kSolenneVariant, kMeterName, "VelSLN32.dll");
    return instance;
}

// Set while going online and read later by JX_GetParameterConfig, so that call reports 0 records
// until a connection has been made.
int32_t maxRecords = 0;

// The configuration items this meter answers its own way.
std::optional<int32_t> ownConfigItem(FramedDriver& d, int16_t item, char* result)
{
    switch (item) {
    case CI_SERIALNUM: {
        std::string text;
        if (readConfigItem(d, "3", result, &text) != 0) return 1;
        // Only the last ten characters are kept: "AB1234567890" becomes "1234567890". A shorter
        // text stays as readConfigItem copied it.
        if (text.size() > 10) copyText(result, JX_TEXT_BUFFER_SIZE, text.substr(text.size() - 10));
        return 0;
    }
    // Answered without asking the meter. The common code would read item "4", but it is not
    // reached once this handler returns a value.
    case CI_MODELNUM: copyText(result, JX_TEXT_BUFFER_SIZE, "1100"); return 0;
    default: return std::nullopt;
    }
}

// The "1" matches the single entry JX_GetParameterConfig returns.
const ConfigItemRules kConfigRules{"1", true, ownConfigItem};

} // namespace

JX_EXPORT int32_t JX_GetMtrOnline(char* driverName, int16_t comPort, char* meterName)
{
    FramedDriver& d = driver();
    d.beginOnline(driverName, meterName);
    // Reset first, so that the figure of an earlier meter does not outlast a failed connect.
    maxRecords = 0;
    MeterConnection& c = d.connection();
    const uint32_t fromRegistry = registryConnectOptions(kMeterName, false);
    // The pacing affects data frames only, and the block size is the number of results asked for
    // at a time where the variant does not fix it.
    c.setOption(kOptionWritePacing, 2, true);
    c.setOption(kOptionBlockSize, 500, true);
    // The model comparison is switched off because a range of models is accepted below, and
    // connect waits three seconds instead of waking the meter.
    const uint32_t options = kOptForeignProbe | kOptNoTimeoutCommand | kOptNoModelCompare | kOptNoWakeUp | fromRegistry;
    if (!c.connect(comPort, "", options)) return 1;
    std::string model;
    if (!c.readConfig("4", model, 256)) return 1;
    const long number = leadingNumber(model);
    // 525 and 559 still pass. A text that does not start with a number gives 0 and is refused as
    // well.
    if (number < 525 || number > 559) {
        recordNoResponse(d.error());
        return 1;
    }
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
    if (entrySize < 10) {
        recordArgumentSize(d.error());
        return 1;
    }
    std::string transfer;
    if (!d.connection().readConfig("5", transfer, 256)) return 1;
    const PARAMETERINFO info[] = {
        {10, MP_BG, static_cast<int16_t>(maxRecords), static_cast<int16_t>(leadingNumber(transfer)), 0}};
    return fillEntries(d.error(), entrySize, entries, info);
}

BEACON_FRAMED_COMMON_EXPORTS(driver)
BEACON_SOLENNE_STYLE_EXPORTS(driver)
