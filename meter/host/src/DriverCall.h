#pragma once
// One driver function call as it travels from the host to its helper and
// back. The driver API has a handful of argument shapes; a call names the
// function, its shape and the values the shape takes, so every ICom32 method
// that forwards to a driver goes the same way.
#include <cstdint>
#include <string>

namespace velcom32 {

class WireReader;
class WireWriter;

// The argument lists of the driver API's calls. `records` is a buffer of
// `count` entries of `recordSize` bytes, zero-filled and guarded.
enum class CallShape : std::uint8_t {
    Item = 1,          // f(short item): reset, power, deleting a parameter's data
    ItemTextOut,       // f(short item, text out): configuration and set-up items
    ItemTextIn,        // f(short item, text in): writing a set-up item
    SizedRecordsOut,   // f(short entrySize, records out): parameter configuration and set-up
    SizedRecordsIn,    // f(short entrySize, records in): parameter set-up
    SizedCountedOut,   // f(short entrySize, records out, short* count): time blocks
    SizedCountedIn,    // f(short entrySize, records in, short count): time blocks
    ProfileRecordsOut, // f(short profile, short count, records out): basal profiles
    ProfileRecordsIn,  // f(short profile, short count, records in)
    CountRecordsOut,   // f(short count, records out): diary defaults
    CountRecordsIn,    // f(short count, records in)
    HistoryOut,        // f(short* count, records out, window): bolus, temporary basal, square wave
    MeasurementsOut,   // JX_GetMeasData
    MeasurementsIn,    // JX_PutMeasData
};

// Whether the driver fills the records (and they come back) or reads them.
bool ReadsRecords(CallShape shape);
// Whether the shape hands the driver a progress window.
bool TakesWindow(CallShape shape);

struct DriverCall {
    CallShape shape = CallShape::Item;
    std::string function;         // the export, "JX_..."
    std::int16_t item = 0;        // item, parameter id or profile
    std::int16_t count = 0;       // records in the buffer (the room for a read)
    std::int16_t days = 0;        // measurements only
    std::int16_t mealFactor = 0;  // measurements only
    std::int32_t flags = 0;       // measurements only
    std::uint16_t recordSize = 0; // bytes per record
    bool window = false;          // the caller passed a progress window to relay
    std::string text;             // a text for the driver
    std::string records;          // the records for the driver, count * recordSize bytes

    void Write(WireWriter& out) const;
    static DriverCall Read(WireReader& in);
};

// The helper's answer. `status` is 0 when the driver was called, else the
// class-5 number of why not (105 no such function) or of a bad answer (107 a
// count outside the room); nothing else is filled then.
struct DriverReply {
    std::int16_t status = 0;
    std::int32_t result = 1;
    std::int16_t count = 0;
    std::int16_t days = 0;
    std::string text;    // a text the driver wrote
    std::string records; // count * recordSize bytes the driver wrote, when it succeeded

    void Write(WireWriter& out) const;
    static DriverReply Read(WireReader& in);
};

} // namespace velcom32
