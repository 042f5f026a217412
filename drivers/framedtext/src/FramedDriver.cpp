/*
 * Carries out the calls the drivers have in common on top of one MeterConnection. beginOnline
 * closes the old connection and marks the cache as stale, the driver then connects, and online
 * fills in the names. The first getMeasData after that downloads the results of all parameters;
 * later calls filter the cached list. Connection and driver record failures in the same error
 * object, which errorCode and errorMessage read without clearing.
 */
#include "drivers/framedtext/FramedDriver.h"

#include <charconv>
#include <cstring>

#include "drivers/common/DriverRegistry.h"
#include "drivers/framedtext/MeasurementSelection.h"
#include "drivers/framedtext/RecordParser.h"

namespace beacon::framedtext {

void copyText(char* buffer, size_t capacity, const std::string& text)
{
    if (!buffer || capacity == 0) return;
    // One place is kept for the zero, so a buffer of 4 takes "abc" from "abcdef".
    const size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

long leadingNumber(const std::string& text)
{
    long value = 0;
    // from_chars stops at the first character that is no digit, so "540 x" gives 540. Without a
    // leading number, or with one too large for long, value stays 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

FramedDriver::FramedDriver(const FramedVariant& variant, std::string meterName, std::string fileName)
    : connection_(variant, error_, drivers::ReferenceDate::now(drivers::timeDelayHours())),
      meterName_(std::move(meterName)), fileName_(std::move(fileName))
{}

void FramedDriver::beginOnline(char* driverName, char* meterName)
{
    error_.clear();
    // Makes the next getMeasData read the meter, so that results of the previous one are not
    // served.
    readAgain_ = true;
    copyText(driverName, JX_NAME_SIZE, "");
    copyText(meterName, JX_NAME_SIZE, "");
    // A new connection replaces one still open.
    connection_.signOffAndClose();
}

int32_t FramedDriver::online(char* driverName, char* meterName)
{
    copyText(driverName, JX_NAME_SIZE, fileName_);
    copyText(meterName, JX_NAME_SIZE, meterName_);
    return 0;
}

int32_t FramedDriver::offline()
{
    error_.clear();
    connection_.signOffAndClose();
    return 0;
}

int32_t FramedDriver::getMeasData(const MeasDataRules& rules, int16_t parameterId, int16_t* count, const int16_t* days,
                                  MEASUREMENTREC* records, JX_HWND progress, int32_t flags)
{
    error_.clear();
    if (!rules.serves(parameterId)) {
        recordNotInMeter(error_, true);
        return 1;
    }
    // A null records is accepted with a count of 0, as nothing is copied then.
    if (!count || *count < 0 || (*count > 0 && !records)) {
        recordInvalidParameter(error_);
        return 1;
    }
    size_t wanted = static_cast<size_t>(*count);
    size_t capacity = rules.storeCapacity;
    if (rules.countEveryCall) {
        long stored = 0;
        if (!connection_.recordCount(stored)) return 1;
        // A negative count is treated as an empty memory, since the conversion to size_t would
        // make it huge.
        capacity = stored > 0 ? static_cast<size_t>(stored) : 0;
    }
    wanted = std::min(wanted, capacity);

    if (readAgain_ || !cached_) {
        cache_.clear();
        cached_ = false;
        if (progress) {
            const auto* sink = reinterpret_cast<const JX_PROGRESSSINK*>(progress);
            // The upper limit of the range sits above the low 16 bits, so 1242 is passed as 1242
            // << 16. downloadRecords sets the range again once it knows its blocks.
            sink->send(sink->context, JX_PBM_SETRANGE, 0, static_cast<intptr_t>(capacity) << 16);
            sink->send(sink->context, JX_PBM_SETPOS, 0, 0);
        }
        if (!connection_.downloadRecords(progress, cache_, capacity)) {
            // readAgain_ stays as it is and cached_ is false, so the next call tries the download
            // again.
            cache_.clear();
            return 1;
        }
        cached_ = true;
        readAgain_ = false;
    }

    std::vector<MEASUREMENTREC> list;
    for (const MEASUREMENTREC& r : cache_) {
        if (parameterOf(r) != parameterId) continue;
        // More results than the store holds: refuse rather than overrun it.
        if (list.size() == capacity) {
            recordBufferTooSmall(error_);
            return 1;
        }
        list.push_back(r);
        // Only the copy loses the bits; the cached record keeps them for later calls.
        list.back().flags = static_cast<int32_t>(static_cast<uint32_t>(list.back().flags) & ~rules.clearedFlagBits);
    }
    // wanted is at most the caller's count, so the list that is left fits the caller's array.
    selectMeasurements(list, (flags & FF_SORTMEAS) != 0, wanted, days ? *days : -1);
    // An empty list is not copied, because records may be null.
    if (!list.empty()) std::memcpy(records, list.data(), list.size() * sizeof(MEASUREMENTREC));
    *count = static_cast<int16_t>(list.size());
    return 0;
}

int32_t FramedDriver::errorCode(ERRORREC* record)
{
    if (record) *record = error_.rec();
    return 0;
}

int32_t FramedDriver::errorMessage(char* message)
{
    copyText(message, JX_ERROR_TEXT_SIZE, error_.text());
    return 0;
}

int32_t FramedDriver::key(int32_t* value, char* identification)
{
    error_.clear();
    uint32_t installationKey = 0;
    if (!drivers::driverKey(installationKey)) return 1;
    if (value) *value = JxKeyAnswer(*value, installationKey);
    copyText(identification, JX_TEXT_BUFFER_SIZE, meterName_ + ", driver " + fileName_);
    return 0;
}

} // namespace beacon::framedtext
