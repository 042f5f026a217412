#pragma once
// What the three framed-text drivers share at their exports: the last error,
// the connection, the cached download and the measurement-data steps. Each
// driver library holds one instance for the life of the library.

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "drivers/api/JxDriverApi.h"
#include "drivers/framedtext/LastError.h"
#include "drivers/framedtext/MeterConnection.h"

namespace beacon::framedtext {

// How a driver serves JX_GetMeasData.
struct MeasDataRules {
    bool countEveryCall = true; // ask the stored count on every call and bound the caller's count by it
    size_t storeCapacity = 0;   // a fixed record store (0: as many as the meter holds)
    uint32_t clearedFlagBits = 0xFFFF0000u;
    bool (*serves)(int parameterId) = nullptr;
};

class FramedDriver {
public:
    FramedDriver(const FramedVariant& variant, std::string meterName, std::string fileName);

    LastError& error() { return error_; }
    MeterConnection& connection() { return connection_; }
    const std::string& meterName() const { return meterName_; }

    // Start of every export but the error functions: clear the last error.
    void begin() { error_.clear(); }
    // Start of JX_GetMtrOnline: also empties both texts and discards the download.
    void beginOnline(char* driverName, char* meterName);
    // End of a successful JX_GetMtrOnline: writes both names.
    int32_t online(char* driverName, char* meterName);
    int32_t offline();
    int32_t failed() { return 1; }
    // Drops the cached download so the next one reads the meter again.
    void readAgain() { readAgain_ = true; }

    int32_t getMeasData(const MeasDataRules& rules, int16_t parameterId, int16_t* count, const int16_t* days,
                        MEASUREMENTREC* records, JX_HWND progress, int32_t flags);

    int32_t errorCode(ERRORREC* record);
    int32_t errorMessage(char* message);
    int32_t key(int32_t* value, char* identification);

private:
    LastError error_;
    MeterConnection connection_;
    std::string meterName_;
    std::string fileName_;
    std::vector<MEASUREMENTREC> cache_;
    bool cached_ = false;
    bool readAgain_ = true;
};

// Copies text into a host buffer of capacity bytes, zero-terminated.
void copyText(char* buffer, size_t capacity, const std::string& text);
// The number at the start of a text (0 when none).
long leadingNumber(const std::string& text);
// Fills entries entrySize bytes apart; class 5 number 106 when entrySize is below 10.
template <typename Entry, size_t N>
int32_t fillEntries(LastError& error, int16_t entrySize, Entry* entries, const Entry (&values)[N])
{
    if (entrySize < 10 || !entries) {
        recordArgumentSize(error);
        return 1;
    }
    auto* bytes = reinterpret_cast<unsigned char*>(entries);
    for (size_t i = 0; i < N; ++i) std::memcpy(bytes + i * static_cast<size_t>(entrySize), &values[i], sizeof(Entry));
    return 0;
}

} // namespace beacon::framedtext
