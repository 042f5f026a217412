/*
 * Talks to a meter in single-byte commands and turns its memory words into results, clock and
 * counts, and back. Requests go through Transact, which runs Attempt up to twice; Attempt wakes
 * the meter through Init when NeedsInit is set and leaves the answer in Reply, starting at index
 * 1. MeterKind chooses between two memory layouts, and for kinds other than 1 single words pass
 * through RangeCache, which holds one checksummed range. Each transaction overwrites Reply, so its
 * bytes must be copied out before the next one.
 */
#include "drivers/serial/VelMRD32/MrdMeter.h"

#include <algorithm>
#include <chrono>
#include <tuple>

#include "drivers/common/DriverRegistry.h"
#include "drivers/common/ReferenceDate.h"
#include "drivers/serial/AwaitReply.h"
#include "drivers/serial/DriverExceptions.h"
#include "drivers/serial/MathLib.h"
#include "drivers/serial/TextFns.h"
#include "drivers/serial/VelMRD32/CommandObj.h"
#include "platform/sys/Clock.h"

namespace beacon::meridel {
namespace {

using serialdrv::ERangeError;
using serialdrv::kRangeErrorText;
using serialdrv::MrdComsException;
using serialdrv::MrdMtrException;

constexpr uint8_t ACK = 0x06, NAK = 0x15;
constexpr uint8_t kWakeUp = 0x01, kReadStatus = 0x09, kSignOff = 0x12;
// A NAK followed by another byte within this time was a data byte: the
// meter's refusal is a NAK alone. A property of the line, never scaled.
constexpr uint32_t kNakFollowerMs = 20;

// Both ends count: 32 to 34 is three words, two of data and the checksum in 34.
struct WordRange {
    int first;
    int last; // the range's checksum word
};
// Kind 2 memory: nine ranges, each ending with the checksum of its other words.
constexpr WordRange kLongRanges[] = {{0, 31},  {32, 34}, {35, 37},  {38, 55},  {56, 67},
                                     {68, 71}, {72, 95}, {96, 119}, {120, 123}};
// Kind 1 checksummed areas 1..5 and the word after each that holds its checksum.
constexpr WordRange kShortAreas[] = {{0, 31}, {32, 34}, {35, 37}, {38, 47}, {48, 255}};

constexpr int kShortSlots = 100;
// A short slot takes two words: 54 + 2 * 99 = 252 is the last.
constexpr int kFirstShortSlot = 54, kLastShortSlot = 252;
constexpr int kLongRecords = 480;
// A long record takes four words: 124 + 4 * 479 = 2040. The empty pointer 120 lies one record
// below the first.
constexpr int kFirstLongRecord = 124, kLastLongRecord = 2040, kEmptyLongPointer = 120;

// Numbers the ranges from 1, so that 0 and -1 in CachedRange can mean that none is held. Addresses
// above 123, where the records begin, throw.
int rangeOf(int address)
{
    for (int r = 0; r < 9; ++r) {
        if (address >= kLongRanges[r].first && address <= kLongRanges[r].last) return r + 1;
    }
    throw ERangeError(kRangeErrorText);
}

std::vector<uint8_t> bytesOf(const std::vector<uint16_t>& words)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(words.size() * 2);
    for (const uint16_t w : words) {
        bytes.push_back(static_cast<uint8_t>(w >> 8));
        bytes.push_back(static_cast<uint8_t>(w & 0xFF));
    }
    return bytes;
}

bool knownStatus(int status) { return status == 0 || !MrdMeter::StatusText(status).empty(); }

int32_t clampedTimeDelay()
{
    const int32_t hours = drivers::timeDelayHours();
    return hours < 0 || hours > 8760 ? 0 : hours;
}

} // namespace

MrdMeter::MrdMeter(drivers::Timing timing) : port_(std::make_unique<serialdrv::ComportObj>()), timing_(timing) {}

MrdMeter::~MrdMeter() = default;

uint32_t MrdMeter::TimeoutMs(double seconds) const { return timing_.timeout(static_cast<uint32_t>(seconds * 1000)); }

void MrdMeter::Fail(int32_t number, const std::string& message)
{
    Message = message;
    CommsOk = false;
    throw MrdComsException(number, Message);
}

void MrdMeter::SendByte(uint8_t command) { port_->WriteChar(command); }

void MrdMeter::Init()
{
    if (!port_) Fail(107, "Communications not Initialized");
    if (!port_->IsOpen()) Fail(101, "Comport not Open");
    try {
        port_->PurgeHook();
    } catch (...) {
        // A purge that fails leaves old bytes, which the wake-up tolerates.
    }
    OtherMeterSeen = false;
    try {
        bool awake = false;
        // Up to six wake-ups are sent with a pause between them. A further one must then be
        // answered too, and it is also the last chance when all six failed.
        for (int n = 0; n < 6 && !awake && !OtherMeterSeen; ++n) {
            if (n > 0) port_->SleepMs(timing_.pause(250));
            awake = WakeUp();
        }
        if (OtherMeterSeen || !WakeUp()) Fail(102, "Meter will not respond");
        // The wake-up leaves a status in the meter; it is read, dropped and must be followed by
        // ACK before commands go out.
        SendByte(kReadStatus);
        port_->ReadChar(); // the status the wake-up left is of no interest
        if (port_->ReadChar() != ACK) Fail(103, "Cannot Clear Meter Status Byte");
    } catch (...) {
        CommsOk = false;
        throw;
    }
    NeedsInit = false;
}

// NAK counts as awake just as ACK does. Silence gives false, and so does an echoed wake-up even
// when the reset worked; OtherMeterSeen is then false again and lets Init try once more, while a
// failed reset leaves it true and ends Init's loop.
bool MrdMeter::WakeUp()
{
    OtherMeterSeen = false;
    if (!port_) Fail(107, "Communications not Initialized");
    port_->PurgeHook();
    SendByte(kWakeUp);
    if (!port_->WaitForData(timing_.timeout(1000))) return false;
    const uint8_t answer = port_->ReadChar();
    if (answer == ACK || answer == NAK) return true;
    if (answer == kWakeUp) {
        // The line echoes: a meter of the command-line family holds it.
        OtherMeterSeen = true;
        try {
            ZephMeter(*port_).Reset();
            OtherMeterSeen = false;
        } catch (const std::exception&) {
            // The wake-up fails either way; the caller reports the meter silent.
        }
    }
    return false;
}

std::string MrdMeter::StatusText(int status)
{
    switch (status) {
    case 1: return "CAL-R excitation test Failure";
    case 2: return "Timer underflow (Something took too long)";
    case 3: return "Internal excitation test failure";
    case 4: return "Analog spare input out of range";
    case 6: return "A/D Done bit cleared too long";
    case 7: return "VDD above hi threshold - Regulator failure";
    case 9: return "Cal offset outside allowable range";
    case 16: return "Results memory integrity check failure";
    case 32: return "CheckSum on key failed";
    case 33: return "Key removed or missing or unreadable";
    case 34: return "Invalid key type";
    case 35: return "Invalid key Password";
    case 36: return "Key Replaced during Test (Different CS)";
    case 48: return "Diagnostic Strip Tests failed";
    case 64: return "Negative current Failsafe Error";
    case 65: return "Excessive leakage on strip, hard short";
    case 66: return "Excessive leakage on strip";
    case 67: return "Negative Effective Current";
    case 68: return "Strip Contact 2 integrity check failed";
    case 69: return "Strip Feedback integrity check failed";
    case 70: return "Strip leakage current > allowed value in key";
    case 71: return "Strip contact 2 integrity failed on QC path";
    case 72: return "Cottrell Current Delta Check Failure";
    case 73: return "Cottrell Current Integration Check Failure";
    case 80: return "CheckSum on Internal EEPROM Failed";
    case 97: return "Empty Data Key with no memory in meter";
    case 112: return "Inadequate sample size error";
    case 113: return "Possible glucose overflow";
    case 124: return "Temperature Lockout Error";
    case 125: return "Low Voltage Detected Error";
    case 126: return "Unrecognized command";
    case 127: return "Meter just woke up";
    default: return "";
    }
}

// Returns the meter's status without its top bit, or 255 when no ACK follows the byte. Message and
// CommsOk hold the failure until the ACK arrives, so a read that throws leaves them right.
uint8_t MrdMeter::ReadStatus()
{
    if (!port_) Fail(107, "Communications not Initialized");
    port_->PurgeHook();
    if (NeedsInit) Init();
    Message = "Meter will not respond";
    CommsOk = false;
    SendByte(kReadStatus);
    if (!port_->WaitForData(timing_.timeout(2000))) throw MrdComsException(102, Message);
    const uint8_t raw = port_->ReadChar();
    if (port_->ReadChar() != ACK) {
        SendByte(kSignOff);
        NeedsInit = true;
        return 255;
    }
    CommsOk = true;
    const int status = raw & 0x7F;
    Message = StatusText(status);
    if (status == 126) CommsOk = false;
    if (status == 127) NeedsInit = true;
    if (!knownStatus(status)) {
        Message = "Unrecognized Status Code " + serialdrv::IntToStrWidth(status, 3);
        CommsOk = false;
    }
    // Codes 1 to 125 end the session with a sign-off; 126 leaves it open, and 127 only asks for a
    // new Init.
    if (status >= 1 && status <= 125) {
        SendByte(kSignOff);
        NeedsInit = true;
    }
    LastStatus = static_cast<uint8_t>(status);
    Message = "Meter Err #" + serialdrv::IntToStrWidth(status, 3) + ": " + Message;
    return static_cast<uint8_t>(status);
}

// Runs one exchange: wake if needed, send, then collect bytes until the ACK, a refusal, a surplus
// byte or the deadline. The index i is the number of bytes received, so Reply[0] stays 0 and the
// data starts at Reply[1].
void MrdMeter::Attempt(const MrdTransaction& t)
{
    Message.clear();
    LastStatus = 0;
    ReplyDone = false;
    CommsOk = true;
    if (NeedsInit) Init();
    Reply.fill(0);
    size_t i = 0;
    // The attempt's own deadline: waits nested in it (a status fetch with its
    // wake-up) do not move it.
    const int64_t start = port_->NowMs();
    const int64_t limitMs = TimeoutMs(t.TimeOut);
    if (t.Command != 0) {
        SendByte(t.Command);
        port_->WriteBuffer(t.Data.data(), t.Data.size());
    }
    for (;;) {
        // Each byte is examined once, when it arrives.
        if (port_->DataAvailableHook()) {
            if (i + 1 >= Reply.size()) throw ERangeError(kRangeErrorText);
            Reply[++i] = port_->ReadChar();
            const uint8_t byte = Reply[i];
            if (byte == NAK) {
                // A NAK among the data is a data byte when another follows.
                const bool isData = t.ReplyLength >= i && serialdrv::AwaitInput(*port_, kNakFollowerMs);
                if (!isData) {
                    const uint8_t status = ReadStatus();
                    // A status of 0 or 127 throws nothing; the checks below and the deadline then
                    // decide how the attempt ends.
                    if (status != 0 && status != 127) throw MrdMtrException(status, Message);
                }
            }
            // 0x06 ends the exchange only past the data: with ReplyLength 3 it is data in bytes 1
            // to 3 and the end in byte 4.
            if (byte == ACK && i > t.ReplyLength) {
                ReplyDone = true;
                return;
            }
            if (t.ReplyLength > 0 && i > t.ReplyLength) {
                Message = "More Data returned than requested";
                port_->PurgeHook();
                CommsOk = false;
                throw MrdComsException(104, Message);
            }
        }
        const int64_t elapsedMs = port_->NowMs() - start;
        if (elapsedMs > limitMs) Fail(102, "Meter will not respond");
        // The extra millisecond carries the wait past the limit: at 4990 of 5000 it waits up to
        // 11, and 5001 then fails the check.
        if (!port_->DataAvailableHook()) port_->WaitForData(static_cast<uint32_t>(limitMs - elapsedMs + 1));
    }
}

// Any failure, a refusal by the meter included, leads to one more attempt after a purge and a new
// wake-up. A command whose ACK alone was lost is therefore sent twice, which matters for Execute
// and the writes.
void MrdMeter::Transact(const MrdTransaction& t)
{
    if (!port_) Fail(107, "Communications not Initialized");
    for (int attempt = 1;; ++attempt) {
        try {
            Attempt(t);
            return;
        } catch (...) {
            try {
                port_->PurgeHook();
            } catch (...) {
                // The attempt's own failure is the one reported.
            }
            NeedsInit = true;
            if (attempt == 2) throw;
        }
    }
}

void MrdMeter::SignOff()
{
    if (!port_) Fail(107, "Communications not Initialized");
    SendByte(kSignOff);
    NeedsInit = true;
}

std::string MrdMeter::Identify()
{
    Transact({0x06, {}, 5.0, 3});
    return std::string(Reply.begin() + 1, Reply.begin() + 4);
}

uint8_t MrdMeter::ReadByte(uint8_t address)
{
    Transact({0x04, {address, 1}, 5.0, 1});
    return Reply[1];
}

void MrdMeter::WriteByte(uint8_t address, uint8_t value) { Transact({0x02, {address, 1, value}, 5.0, 0}); }

// The count goes out as a single byte, so a block may hold at most 255 bytes.
void MrdMeter::WriteBlock(uint8_t address, const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> data{address, static_cast<uint8_t>(bytes.size())};
    data.insert(data.end(), bytes.begin(), bytes.end());
    Transact({0x02, data, 10.0, 0});
}

void MrdMeter::LoadRange(int range)
{
    const WordRange& r = kLongRanges[range - 1];
    const int count = r.last - r.first + 1;
    const size_t size = static_cast<size_t>(count) * 2;
    if (size > 128) throw ERangeError(kRangeErrorText);
    // The cache is given up before the read, so a failed transfer or checksum leaves no range
    // marked as held.
    CachedRange = 0;
    // The count is sent in words while ReplyLength is in bytes: range 9 asks for 4 and expects 8.
    Transact({0x57,
              {static_cast<uint8_t>(r.first >> 8), static_cast<uint8_t>(r.first & 0xFF), static_cast<uint8_t>(count)},
              5.0,
              static_cast<uint16_t>(size)});
    std::vector<uint8_t> bytes(Reply.begin() + 1, Reply.begin() + 1 + static_cast<std::ptrdiff_t>(size));
    if (!VerifyChecksum(bytes.data(), bytes.size())) {
        Message = "Incorrect data checksum";
        throw MrdComsException(106, Message);
    }
    RangeCache = std::move(bytes);
    CachedRange = range;
}

// Kind 1 asks the meter every time. Otherwise the word comes from the cached range, which is
// loaded only when another one is held: word 122 lies in range 9, which starts at 120, at bytes 4
// and 5.
uint16_t MrdMeter::ReadWord(int address)
{
    if (MeterKind == 1) {
        if (address < 0 || address > 255) throw ERangeError(kRangeErrorText);
        Transact({0x17, {static_cast<uint8_t>(address), 1}, 5.0, 2});
        return static_cast<uint16_t>(Reply[1] << 8 | Reply[2]);
    }
    const int range = rangeOf(address);
    if (range != CachedRange) LoadRange(range);
    const size_t at = static_cast<size_t>(address - kLongRanges[range - 1].first) * 2;
    return static_cast<uint16_t>(RangeCache[at] << 8 | RangeCache[at + 1]);
}

// Reads a block straight from the meter without checking a checksum; callers do that where they
// need it.
std::vector<uint16_t> MrdMeter::ReadWords(int address, int count)
{
    if (count < 1 || count > 255 || address < 0) throw ERangeError(kRangeErrorText);
    const auto size = static_cast<uint16_t>(count * 2);
    if (MeterKind == 1) {
        if (address > 255) throw ERangeError(kRangeErrorText);
        Transact({0x17, {static_cast<uint8_t>(address), static_cast<uint8_t>(count)}, 125.0, size});
    } else {
        // Dropping the cache makes the next ReadWord fetch its range anew.
        CachedRange = -1;
        Transact(
            {0x57,
             {static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address & 0xFF), static_cast<uint8_t>(count)},
             10.0,
             size});
    }
    std::vector<uint16_t> words(static_cast<size_t>(count));
    for (size_t k = 0; k < words.size(); ++k)
        words[k] = static_cast<uint16_t>(Reply[1 + 2 * k] << 8 | Reply[2 + 2 * k]);
    return words;
}

// Kind 1 writes the single word. Otherwise the word is changed in the cached range, the range's
// checksum is computed anew and the whole range is sent. Address -1 changes no word itself and
// sends the cached range as the caller edited it, which needs a range loaded by ReadWord.
void MrdMeter::WriteWord(int address, uint16_t value)
{
    if (MeterKind == 1) {
        if (address < 0 || address > 255) throw ERangeError(kRangeErrorText);
        Transact({0x18,
                  {static_cast<uint8_t>(address), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)},
                  5.0,
                  0});
        return;
    }
    if (address != -1) {
        const int range = rangeOf(address);
        if (range != CachedRange) LoadRange(range);
        const size_t at = static_cast<size_t>(address - kLongRanges[range - 1].first) * 2;
        RangeCache[at] = static_cast<uint8_t>(value >> 8);
        RangeCache[at + 1] = static_cast<uint8_t>(value);
    }
    if (CachedRange < 1) throw ERangeError(kRangeErrorText);
    const WordRange& r = kLongRanges[CachedRange - 1];
    const size_t n = RangeCache.size();
    const uint16_t sum = Checksum(RangeCache.data(), n - 2);
    RangeCache[n - 2] = static_cast<uint8_t>(sum >> 8);
    RangeCache[n - 1] = static_cast<uint8_t>(sum);
    const std::vector<uint8_t> words = RangeCache;
    for (int a = r.first; a <= r.last; ++a) {
        const size_t at = static_cast<size_t>(a - r.first) * 2;
        Transact(
            {0x58, {static_cast<uint8_t>(a >> 8), static_cast<uint8_t>(a & 0xFF), words[at], words[at + 1]}, 5.0, 0});
    }
}

// The argument goes low byte first, unlike word addresses: 952 is 0x03B8 and is sent as B8 03.
void MrdMeter::Execute(uint16_t argument)
{
    Transact({0x07, {static_cast<uint8_t>(argument & 0xFF), static_cast<uint8_t>(argument >> 8)}, 600.0, 0});
}

MeterClock MrdMeter::ReadClock()
{
    Transact({0x1F, {}, 5.0, 5});
    MeterClock c;
    c.month = serialdrv::FromBCD(Reply[1]);
    c.day = serialdrv::FromBCD(Reply[2]);
    c.hours = serialdrv::FromBCD(Reply[3]);
    c.minutes = serialdrv::FromBCD(Reply[4]);
    c.seconds = serialdrv::FromBCD(Reply[5]);
    // Kind 1 gives no year, so the computer's is taken. For the other, ReadByte overwrites Reply,
    // so it must come after the five fields are copied.
    c.year = MeterKind == 1 ? platform::sys::GetLocalTime().wYear : 2000 + serialdrv::FromBCD(ReadByte(199));
    return c;
}

// Both layouts have a mark for an empty memory, 0xFFFF or 0xFF. In kind 1 the count is two BCD
// digits, so a full 100 is stored as 00.
int MrdMeter::StoredCount()
{
    if (MeterKind == 2) {
        const uint16_t n = ReadWord(122);
        return n == 0xFFFF ? 0 : n;
    }
    const uint8_t low = ReadWord(53) & 0xFF;
    if (low == 0xFF) return 0;
    const int n = serialdrv::FromBCD(low);
    return n == 0 ? kShortSlots : n;
}

int MrdMeter::MemorySize()
{
    if (MeterKind == 2) {
        const uint16_t n = ReadWord(72);
        return n == 0 ? kLongRecords : n;
    }
    const int n = serialdrv::FromBCD(static_cast<uint8_t>(ReadWord(36) >> 8));
    return n == 0 ? kShortSlots : n;
}

// The high byte of word 53 is the word address of the newest result, an even number from 54 to
// 252; 0x3A03 gives 58.
int MrdMeter::NewestSlot()
{
    const int slot = ReadWord(53) >> 8;
    port_->SleepMs(timing_.pause(10));
    if (slot % 2 != 0 || slot < kFirstShortSlot || slot > kLastShortSlot) throw ERangeError(kRangeErrorText);
    return slot;
}

uint32_t MrdMeter::SerialNumber()
{
    const uint32_t high = ReadWord(1);
    return high << 8 | (ReadWord(2) >> 8);
}

std::vector<DecodedResult> MrdMeter::ReadShortRecords(int requested)
{
    const int count = std::min({StoredCount(), kShortSlots, requested});
    std::vector<uint16_t> words;
    for (int read = 1;; ++read) {
        // Word 255 holds the checksum of the 207 words before it, 48 to 254; a mismatch is read
        // again, up to three reads in all.
        const uint16_t stored = ReadWords(255, 1)[0];
        words = ReadWords(48, 207);
        const std::vector<uint8_t> bytes = bytesOf(words);
        if (Checksum(bytes.data(), bytes.size()) == stored) break;
        if (read == 3) {
            Message = "Incorrect data checksum";
            throw MrdComsException(106, Message);
        }
    }
    const int newest = words[53 - 48] >> 8;
    if (newest % 2 != 0 || newest < kFirstShortSlot || newest > kLastShortSlot) throw ERangeError(kRangeErrorText);
    const int s = (newest - kFirstShortSlot) / 2;
    const drivers::ReferenceDate reference = drivers::ReferenceDate::now(clampedTimeDelay());
    std::vector<DecodedResult> results;
    for (int i = 1; i <= count; ++i) {
        // Steps back from the newest slot and wraps: with newest 58, s is 2, so k runs 2, 1, 0,
        // 99, and 99 is word 252.
        const int k = (s - i + 1 + kShortSlots) % kShortSlots;
        DecodedResult r = DecodeShort(words[static_cast<size_t>(kFirstShortSlot + 2 * k - 48)],
                                      words[static_cast<size_t>(kFirstShortSlot + 1 + 2 * k - 48)]);
        r.year = static_cast<uint16_t>(reference.yearOf(r.month, r.day));
        results.push_back(r);
    }
    return results;
}

std::vector<DecodedResult> MrdMeter::ReadLongRecords(int requested)
{
    const int count = std::min({StoredCount(), kLongRecords, requested});
    std::vector<uint8_t> memory;
    memory.reserve(kLongRecords * 8);
    for (int j = 0; j < 16; ++j) {
        const std::vector<uint8_t> block = bytesOf(ReadWords(kFirstLongRecord + 120 * j, 120));
        memory.insert(memory.end(), block.begin(), block.end());
    }
    // The block reads dropped the cache, so this pointer comes fresh from the meter.
    const int newest = ReadWord(121);
    if (newest < kEmptyLongPointer || newest > kLastLongRecord || (newest - kEmptyLongPointer) % 4 != 0) {
        throw ERangeError(kRangeErrorText);
    }
    // An empty pointer of 120 gives m = -1; adding kLongRecords keeps k in range, so even that
    // starts at 479 instead of a negative index.
    const int m = (newest - kFirstLongRecord) / 4;
    std::vector<DecodedResult> results;
    for (int i = 1; i <= count; ++i) {
        const int k = (m - i + 1 + kLongRecords) % kLongRecords;
        const uint8_t* record = memory.data() + 8 * k;
        // Records with a wrong checksum are left out, so the list can be shorter than count.
        if (VerifyChecksum(record, 8)) results.push_back(DecodeLong(record));
    }
    return results;
}

// Writes entries into the short layout's ring, oldest first, then the pointer and count, then the
// checksum. All entries are checked before the first command, so a bad one leaves the meter
// untouched. The new count replaces the old one.
int MrdMeter::WriteRecords(std::vector<DecodedResult> entries)
{
    for (const DecodedResult& e : entries) {
        if (e.value < 0 || e.value > 1023 || e.month > 12 || e.day > 31 || e.hour > 23 || e.minute > 59) {
            throw ERangeError(kRangeErrorText);
        }
    }
    if (entries.size() > 200) throw ERangeError(kRangeErrorText);
    Execute(68);
    // Newest first by each entry's own date and time: a date that is no
    // calendar date counts as 1 January 1900 at the entry's time (an entry
    // whose time was no time already holds 0:00 of its day).
    const auto key = [](const DecodedResult& e) {
        using namespace std::chrono;
        const year_month_day date{year{e.year}, month{e.month}, day{e.day}};
        if (!date.ok()) return std::make_tuple(1900, 1, 1, int{e.hour}, int{e.minute});
        return std::make_tuple(int{e.year}, int{e.month}, int{e.day}, int{e.hour}, int{e.minute});
    };
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const DecodedResult& a, const DecodedResult& b) { return key(a) > key(b); });
    int p = NewestSlot();
    // Starting from the oldest puts the newest entry in the last slot written; beyond 100 entries
    // the ring wraps and the later ones replace the oldest.
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
        p = p == kLastShortSlot ? kFirstShortSlot : p + 2;
        const std::array<uint16_t, 2> w = EncodeShort(*e);
        WriteWord(p, w[0]);
        port_->SleepMs(timing_.pause(10));
        WriteWord(p + 1, w[1]);
        port_->SleepMs(timing_.pause(10));
    }
    const int written = static_cast<int>(entries.size());
    const int stored = std::min(written, MemorySize());
    // A count of 100 is stored as 00 and an empty list as 0xFF, the way StoredCount reads them.
    const uint8_t low = written == 0 ? 0xFF : serialdrv::ToBCD(stored % kShortSlots);
    WriteWord(53, static_cast<uint16_t>(p << 8 | low));
    UpdateChecksum(5);
    return written;
}

// Sets the pointer in word 121 to 120 and the count in word 122 to 0; the records themselves stay.
// It needs a kind that uses the range cache.
void MrdMeter::ClearLongMemory()
{
    ReadWord(121); // loads range 9, words 120..123
    RangeCache[2] = 0;
    RangeCache[3] = kEmptyLongPointer;
    RangeCache[4] = 0;
    RangeCache[5] = 0;
    WriteWord(-1, 0);
}

// Reads the area without its last word and writes the checksum there: area 2 reads 32 and 33 and
// writes 34.
void MrdMeter::UpdateChecksum(int area)
{
    if (area < 1 || area > 5) throw ERangeError(kRangeErrorText);
    const WordRange& a = kShortAreas[area - 1];
    const std::vector<uint8_t> bytes = bytesOf(ReadWords(a.first, a.last - a.first));
    WriteWord(a.last, Checksum(bytes.data(), bytes.size()));
}

// The clock is read first so that the time goes back with the new date.
void MrdMeter::WriteDate(int year, int month, int day)
{
    Init();
    MeterClock c = ReadClock();
    c.year = year;
    c.month = month;
    c.day = day;
    WriteClock(c, true);
}

void MrdMeter::WriteTime(int hours, int minutes, int seconds)
{
    Init();
    MeterClock c = ReadClock();
    c.hours = hours;
    c.minutes = minutes;
    c.seconds = seconds;
    WriteClock(c, false);
}

// Kind 1 gets month to seconds and no year; the other gets year to minutes and no seconds.
void MrdMeter::WriteClock(const MeterClock& c, bool date)
{
    using serialdrv::ToBCD;
    if (MeterKind == 1) {
        WriteBlock(142, {ToBCD(c.month), ToBCD(c.day), ToBCD(c.hours), ToBCD(c.minutes), ToBCD(c.seconds)});
        const uint8_t flags = ReadByte(244);
        // The OR keeps the other bits of byte 244 and adds one for a date or another for a time.
        WriteByte(244, static_cast<uint8_t>(flags | (date ? 0x20 : 0x40)));
        Execute(952);
        Execute(3047);
        return;
    }
    // The year is sent as two digits, 2015 as 15, so it must lie within 2000 to 2099.
    WriteBlock(140, {ToBCD(c.minutes), ToBCD(c.hours), ToBCD(c.day), ToBCD(c.month), ToBCD(c.year - 2000)});
    Execute(3047);
}

} // namespace beacon::meridel
