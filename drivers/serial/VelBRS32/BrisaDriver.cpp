// The exports of VelBRS32 (Glimra Brisa and Lumo) and VelBRP32 (Glimra
// Brisa Plus), built from this one source with the variant chosen by
// BRISA_VARIANT. Each export clears the error record, works through the
// link JX_GetMtrOnline left, and turns any exception into the error record
// and the result 1.

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "drivers/api/JxDriverApi.h"
#include "drivers/common/DriverRegistry.h"
#include "drivers/serial/DriverExceptions.h"
#include "drivers/serial/ErrorExports.h"
#include "drivers/serial/ExportGuard.h"
#include "drivers/serial/MeasurementSelection.h"
#include "drivers/serial/TErrorObj.h"
#include "drivers/serial/VelBRS32/BrisaResult.h"
#include "drivers/serial/VelBRS32/TVelComPort.h"

#ifndef BRISA_VARIANT
#error "BRISA_VARIANT names the driver's BrisaVariant"
#endif

namespace {

using namespace beacon::serialdrv;
using beacon::brisa::TVelComPort;

// The build picks one variant; its model table, driver name and write permission steer the exports
// below, so no export tests for a product by name.
const beacon::brisa::BrisaVariant& kVariant = beacon::brisa::BRISA_VARIANT;
constexpr char kNotInDll[] = "Feature not implemented in DLL";
constexpr char kNotInMeter[] = "Feature not implemented in meter";
constexpr char kNoResponse[] = "Meter will not respond";

// The one link and the one error record shared by all exports. The link is released by hand in the
// destructor because members die in reverse order: error would go first, and the link holds a
// callback that clears it.
struct Module {
    std::unique_ptr<TVelComPort> link;
    TErrorObj error;
    ~Module()
    {
        link.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
};

// Built on the first call from any export, so nothing is opened or allocated when the library
// loads.
Module& module()
{
    static Module instance;
    return instance;
}

std::unique_ptr<TVelComPort> makeLink()
{
    return std::make_unique<TVelComPort>(kVariant, [] { module().error.Clear(); });
}

// The open link every meter export needs.
TVelComPort& connected()
{
    TVelComPort* link = module().link.get();
    if (!link || !link->PortOpen()) throw EBrisaComsException(101, "Comport not Open");
    return *link;
}

// A link object can exist with its port closed, so both are tested; the power-off exports treat
// either case as nothing to do.
bool linkOpen() { return module().link && module().link->PortOpen(); }

// The model the link identified; a driver of one model needs no link for it.
const beacon::brisa::BrisaModel& model()
{
    if (kVariant.modelCount == 1) return kVariant.models[0];
    return connected().Model();
}

// The body's own return value becomes the export's result. JX_GetMtrOnline does without this
// wrapper because it must also drop the link on failure, after the error is recorded.
template <typename Body>
int32_t guarded(Body&& body)
{
    return Guarded(module().error, std::forward<Body>(body));
}

// Closes the link's port and forgets the link, whatever happens on the way.
void dropLink()
{
    // Moving the link out first leaves the module without one even if CloseComport throws; the
    // local pointer then still destroys the object.
    std::unique_ptr<TVelComPort> link = std::move(module().link);
    if (link) link->CloseComport();
}

bool allDigits(const std::string& text) { return text.find_first_not_of("0123456789") == std::string::npos; }

// A date or time for the meter: the exact length and digits only, since a
// CR among them would end the command and start another.
std::string checkedSetupText(int16_t item, const char* value)
{
    // A null value counts as empty and gives the format error; a wrong length gives 530, and other
    // characters give the format error again. The leading 1 or 2 tells the meter which setting
    // follows, and a date loses its century: "20240315" becomes "1 240315", while the time
    // "134500" becomes "2 134500".
    const std::string text = value ? value : "";
    const bool date = item == SI_DATE;
    const int16_t formatError = date ? 524 : 523;
    const char* formatText = date ? "Illegal date format" : "Illegal time format";
    if (text.empty()) throw EBrisaMtrException(formatError, formatText);
    if (text.size() != (date ? 8u : 6u)) throw EBrisaMtrException(530, "Illegal string length");
    if (!allDigits(text)) throw EBrisaMtrException(formatError, formatText);
    return date ? "1 " + text.substr(2) : "2 " + text;
}

} // namespace

JX_EXPORT int32_t JX_GetMtrOnline(char* driverName, int16_t comPort, char* meterName)
{
    Module& mod = module();
    mod.error.Clear();
    // Blanked before anything can fail, so a failed connect leaves both names empty; they are
    // filled only once the model is identified.
    CopyText(driverName, JX_NAME_SIZE, "");
    CopyText(meterName, JX_NAME_SIZE, "");
    try {
        // A second connect starts from a closed port.
        dropLink();
        mod.link = makeLink();
        TVelComPort& link = *mod.link;
        link.SetPortParameters(comPort);
        link.OpenComport();
        // A foreign meter is reported just like silence, 102, and this is settled before the cable
        // is reset or the meter woken.
        if (link.ProbeForeignMeter()) throw EBrisaComsException(102, kNoResponse);
        link.ResetCable();
        link.WakeUpMeter();
        link.PowerCable();
        if (!link.IdentifyMeter()) throw EBrisaComsException(102, kNoResponse);
        CopyText(driverName, JX_NAME_SIZE, kVariant.driverName);
        CopyText(meterName, JX_NAME_SIZE, link.Model().meterName);
        return 0;
    } catch (...) {
        // Recorded before the cleanup, since dropLink may throw an exception of its own.
        mod.error.SetFromCurrentException();
        try {
            dropLink();
        } catch (...) {
            // The connect's own failure is the one reported.
        }
        return 1;
    }
}

JX_EXPORT int32_t JX_SetMtrOffline(void)
{
    return guarded([] {
        // Going offline without an open port succeeds, so the host may call this twice.
        if (!linkOpen()) return 0;
        try {
            module().link->PowerDown();
        } catch (...) {
            try {
                dropLink();
            } catch (...) {
                // The power-down's failure is the one reported.
            }
            // With the inner handler finished, this rethrows the power-down's exception, which
            // guarded then records.
            throw;
        }
        dropLink();
        return 0;
    });
}

JX_EXPORT int32_t JX_SetPower(int16_t item)
{
    return guarded([&] {
        // Checked before the item: without an open port every item returns 0, and only an open
        // link refuses anything but PI_OFF.
        if (!linkOpen()) return 0;
        if (item != PI_OFF) throw EBrisaDLLException(103, kNotInMeter);
        module().link->PowerDown();
        dropLink();
        return 0;
    });
}

JX_EXPORT int32_t JX_GetMtrConfig(int16_t item, char* result)
{
    CopyText(result, JX_TEXT_BUFFER_SIZE, "");
    return guarded([&] {
        TVelComPort& link = connected();
        std::string text;
        // The four identity texts are asked of the link, the record capacity comes from the model
        // table, and the parameter count is fixed at one.
        switch (item) {
        case CI_SWVERSION:
        case CI_HWVERSION:
        case CI_SERIALNUM:
        case CI_MODELNUM: text = link.GetConfig(item); break;
        case CI_MAXRECORDS: text = std::to_string(link.Model().capacity); break;
        case CI_PARAMETERS: text = "1"; break;
        default: throw EBrisaDLLException(102, kNotInDll);
        }
        CopyText(result, JX_TEXT_BUFFER_SIZE, text);
        return 0;
    });
}

JX_EXPORT int32_t JX_GetMtrSetup(int16_t item, char* result)
{
    CopyText(result, JX_TEXT_BUFFER_SIZE, "");
    return guarded([&] {
        TVelComPort& link = connected();
        if (item != SI_DATE && item != SI_TIME && item != SI_UNITS) throw EBrisaDLLException(102, kNotInDll);
        std::string text = link.GetSetup(item);
        // Six digits are year, month and day without a century, which is chosen from the first
        // two: for "240315" Century gets 24 and its text goes in front. A year that is not numeric
        // returns success with the result left empty.
        if (item == SI_DATE && text.size() == 6) {
            // Without a two-digit year the century cannot be told.
            if (!allDigits(text.substr(0, 2))) return 0;
            text = beacon::brisa::Century(std::stoi(text.substr(0, 2))) + text;
        }
        CopyText(result, JX_TEXT_BUFFER_SIZE, text);
        return 0;
    });
}

JX_EXPORT int32_t JX_PutMtrSetup(int16_t item, const char* value)
{
    return guarded([&] {
        TVelComPort& link = connected();
        // The model is judged before the item, so a model that takes no writes answers 103 even
        // for an item that would otherwise give 102.
        if (!kVariant.setupWritesOnAnyModel && !link.Model().lumo) throw EBrisaDLLException(103, kNotInMeter);
        if (item != SI_DATE && item != SI_TIME) throw EBrisaDLLException(102, kNotInDll);
        link.PutSetup(checkedSetupText(item, value));
        return 0;
    });
}

JX_EXPORT int32_t JX_GetParameterConfig(int16_t, PARAMETERINFO* entries)
{
    return guarded([&] {
        // In a variant with a single model this works before any connect; otherwise it needs the
        // open link and fails with 101.
        const int16_t capacity = model().capacity;
        if (entries) *entries = PARAMETERINFO{10, MP_BG, capacity, 0, 0};
        return 0;
    });
}

JX_EXPORT int32_t JX_GetParameterSetup(int16_t, PARAMETERSETUPINFO* entries)
{
    return guarded([&] {
        TVelComPort& link = connected();
        const int stored = link.GetRecords();
        if (entries) *entries = PARAMETERSETUPINFO{10, MP_BG, 0, 0, static_cast<int16_t>(stored)};
        return 0;
    });
}

JX_EXPORT int32_t JX_GetMeasData(int16_t parameterId, int16_t* count, int16_t* days, MEASUREMENTREC* records,
                                 int16_t, JX_HWND hwndProgress, int32_t flags)
{
    return guarded([&] {
        if (parameterId != MP_BG) throw EBrisaDLLException(103, kNotInMeter);
        TVelComPort& link = connected();
        if (!count || !days) throw EBrisaDLLException(104, "Invalid Parameter");
        const int stored = link.GetRecords();
        // An empty meter is a success with a count of zero; days keeps the caller's value.
        if (stored == 0) {
            *count = 0;
            return 0;
        }
        const size_t capacity = static_cast<size_t>(link.Model().capacity);
        // A count beyond the meter's memory is refused before any download.
        if (static_cast<size_t>(stored) > capacity) throw ERangeError(kRangeErrorText);
        link.Progress = hwndProgress;
        // Must be settled before the results are decoded below, as DecodeResult takes the unit
        // from it.
        link.Mmol = link.GetSetup(SI_UNITS) == "mmol/l";
        link.GetRawData();
        // Tested only after the download, so a zero count or zero days still reads the meter but
        // delivers nothing.
        if (*count == 0 || *days == 0) {
            *count = 0;
            *days = 0;
            return 0;
        }
        std::vector<MEASUREMENTREC> decoded;
        for (const std::string& text : link.Results()) decoded.push_back(beacon::brisa::DecodeResult(text, kVariant, link.Mmol));
        // The caller's count is taken as the buffer size before FinalSelection overwrites it with
        // the number delivered. A negative count becomes 0, as a plain cast would turn -1 into a
        // huge size and lift the limit on writing.
        const size_t bufferSize = *count > 0 ? static_cast<size_t>(*count) : 0;
        FinalSelection(std::move(decoded), *count, *days, flags, capacity, bufferSize, records);
        return 0;
    });
}

JX_EXPORT int32_t JX_ResetMtr(int16_t item)
{
    return guarded([&] {
        TVelComPort& link = connected();
        // A model that takes no writes and an item other than the memory share the one refusal,
        // 103.
        if ((!kVariant.setupWritesOnAnyModel && !link.Model().lumo) || item != RI_MEMORY)
            throw EBrisaDLLException(103, kNotInMeter);
        link.ResetMtr();
        return 0;
    });
}

JX_EXPORT int32_t JX_ErrorCode(ERRORREC* record)
{
    // Changes the stored record itself, so a JX_GetErrorMsg that follows gives the matching text.
    // Neither of the two uses guarded, which would clear the record they are asked for.
    ReportEchoFailureAsSilence(module().error, kNoResponse);
    return AnswerErrorCode(module().error, record);
}

JX_EXPORT int32_t JX_GetErrorMsg(char* message)
{
    return AnswerErrorMessage(module().error, message);
}

JX_EXPORT int32_t JX_GetKey(int32_t* value, char* identification)
{
    // Before a connect there is no identified model, so the variant's first one lends its name.
    // AnswerKey clears the error record, and without an installation key it returns 1 and leaves
    // both outputs untouched.
    const char* meter = module().link ? module().link->Model().meterName : kVariant.models[0].meterName;
    return AnswerKey(module().error, value, identification, std::string(meter) + ", driver " + kVariant.driverName);
    return 0;
}
