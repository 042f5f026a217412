/*
 * Plays the meter's end of the line for tests. The line's callback hands over one byte at a time;
 * bytes gather in pending_ until the command's arguments are complete, then run() acts on the word
 * and byte memory and answers with ACK, with NAK, or not at all. One mutex guards memory, faults
 * and logs, because tests call the public methods while the line may be delivering bytes. Word
 * writes from the line leave the area checksums as they are, so the writer must send those too. A
 * second, smaller simulator only echoes characters and acknowledges finished lines.
 */
#include "drivers/serial/VelMRD32/tests/sim/MeridelMeterSimulator.h"

namespace beacon::meridel::sim {
namespace {

constexpr uint8_t ACK = 0x06, NAK = 0x15, CR = 0x0D;

// The sum covers words first to check - 1 and is stored at check itself. In both tables the next
// span starts right after the previous check word, so no word up to the last check is left out.
struct Span {
    int first;
    int check; // the checksum word
};
const Span kShortAreas[] = {{0, 31}, {32, 34}, {35, 37}, {38, 47}, {48, 255}};
const Span kLongRanges[] = {{0, 31}, {32, 34}, {35, 37}, {38, 55}, {56, 67}, {68, 71}, {72, 95}, {96, 119}, {120, 123}};

// Packs two decimal digits into one byte, 45 into 0x45; v must lie in 0..99.
uint8_t bcd(int v) { return static_cast<uint8_t>(v / 10 * 16 + v % 10); }

} // namespace

// Each byte is XORed into the low half, then the 16 bits rotate right by one, bit 0 returning as
// bit 15. A single 0x00 turns the seed 0xD624 into 0x6B12; an empty input returns the seed.
uint16_t meterChecksum(const std::vector<uint8_t>& bytes)
{
    unsigned c = 0xD624;
    for (const uint8_t b : bytes) {
        c = (c & 0xFF00u) | ((c & 0xFFu) ^ b);
        c = (c >> 1) | ((c & 1u) << 15);
    }
    return static_cast<uint16_t>(c);
}

// line_ is declared last in the class, so the mutex, memory and logs exist before its callback can
// run, and it is destroyed before them. The body takes the lock because bytes may arrive as soon
// as line_ is built. Kind 2 needs 124 + 4 * 480 = 2044 words for its records, which fit in 2048.
MeridelMeterSimulator::MeridelMeterSimulator(int kind, Line line)
    : kind_(kind), words_(kind == 1 ? 256 : 2048, 0), ram_(256, 0),
      line_(line, [this](uint8_t byte, int64_t atMs) { onByte(byte, atMs); })
{
    std::lock_guard lock(mutex_);
    words_[1] = 0x1234; // serial number 0x123456
    words_[2] = 0x5600;
    words_[35] = 0x8000; // mg/dL, date and time format 1
    if (kind_ == 1) {
        words_[36] = 0x0000; // 100 results
        // The high byte is the word address of the newest result, 252 = 54 + 2 * 99, the last
        // slot. The low byte is a BCD count, with 0xFF for none.
        words_[53] = 0xFCFF; // newest slot 252, none stored
        // The clock: 14 December, 10:30:45.
        const uint8_t clock[] = {bcd(12), bcd(14), bcd(10), bcd(30), bcd(45)};
        for (int i = 0; i < 5; ++i) ram_[142 + static_cast<size_t>(i)] = clock[i];
    } else {
        words_[72] = 0; // 480 records
        // 120 is one record length below the first record at word 124.
        words_[121] = 120;
        words_[122] = 0xFFFF;
        // Kind 2 keeps the clock as minute, hour, day, month, year, second, unlike kind 1 above,
        // which has no year byte. Byte 199 holds a second copy of the year.
        const uint8_t clock[] = {bcd(30), bcd(10), bcd(14), bcd(12), bcd(26), bcd(45)};
        for (int i = 0; i < 6; ++i) ram_[140 + static_cast<size_t>(i)] = clock[i];
        ram_[199] = bcd(26);
    }
    fixChecksums();
}

// The caller must hold mutex_, which is not recursive. Bytes are summed high byte first, and each
// check word lies outside its own span, so the spans can be fixed in any order.
void MeridelMeterSimulator::fixChecksums()
{
    const auto fix = [this](const Span& s) {
        std::vector<uint8_t> bytes;
        for (int a = s.first; a < s.check; ++a) {
            bytes.push_back(static_cast<uint8_t>(words_[static_cast<size_t>(a)] >> 8));
            bytes.push_back(static_cast<uint8_t>(words_[static_cast<size_t>(a)]));
        }
        words_[static_cast<size_t>(s.check)] = meterChecksum(bytes);
    };
    if (kind_ == 1) {
        for (const Span& s : kShortAreas) fix(s);
    } else {
        for (const Span& s : kLongRanges) fix(s);
    }
}

bool MeridelMeterSimulator::checksumsHold() const
{
    std::lock_guard lock(mutex_);
    const auto holds = [this](const Span& s) {
        std::vector<uint8_t> bytes;
        for (int a = s.first; a < s.check; ++a) {
            bytes.push_back(static_cast<uint8_t>(words_[static_cast<size_t>(a)] >> 8));
            bytes.push_back(static_cast<uint8_t>(words_[static_cast<size_t>(a)]));
        }
        return words_[static_cast<size_t>(s.check)] == meterChecksum(bytes);
    };
    if (kind_ == 1) {
        for (const Span& s : kShortAreas) {
            if (!holds(s)) return false;
        }
        return true;
    }
    for (const Span& s : kLongRanges) {
        if (!holds(s)) return false;
    }
    return true;
}

// For kind 1 newestSlot must be an even word address in 54..252, for kind 2 an index in 0..479.
// Slots beyond the given results keep their old content; the stored count tells how many are
// valid.
void MeridelMeterSimulator::setResults(const std::vector<Result>& newestFirst, int newestSlot)
{
    std::lock_guard lock(mutex_);
    const int n = static_cast<int>(newestFirst.size());
    if (kind_ == 1) {
        int slot = (newestSlot - 54) / 2;
        for (const Result& r : newestFirst) {
            // A value above 1023 would spill into the flag bits 10 and 11.
            uint16_t w1 = static_cast<uint16_t>(r.value | (r.temp ? 1 << 11 : 0));
            uint16_t w2 = 0;
            if (r.timeSet) {
                w1 = static_cast<uint16_t>(w1 | 1 << 10 | r.month << 12);
                // The hour is split: 23 puts 23 >> 3 = 2 in bits 6..7 and 23 & 7 = 7 in bits
                // 13..15.
                w2 = static_cast<uint16_t>(r.minute | (r.hour >> 3) << 6 | r.day << 8 | (r.hour & 7) << 13);
            }
            words_[static_cast<size_t>(54 + 2 * slot)] = w1;
            words_[static_cast<size_t>(55 + 2 * slot)] = w2;
            // Steps back one slot with wrap-around, 0 to 99, without a negative remainder. More
            // than 100 results would overwrite the newest ones.
            slot = (slot + 99) % 100;
        }
        // The count has only two BCD digits, so 100 results are stored as 0, and an empty memory
        // needs its own mark, 0xFF.
        words_[53] = static_cast<uint16_t>(newestSlot << 8 | (n == 0 ? 0xFF : bcd(n % 100)));
    } else {
        int index = newestSlot;
        for (const Result& r : newestFirst) {
            std::vector<uint8_t> b(6);
            if (!r.noDate) {
                // Five bits of year and the upper three of the month share this byte, so the year
                // must lie in 2000..2031. November 2026 gives 26 << 3 | 5 = 0xD5, and the month's
                // last bit goes to the top of b[1].
                b[0] = static_cast<uint8_t>((r.year - 2000) << 3 | r.month >> 1);
                b[1] = static_cast<uint8_t>((r.month & 1) << 7 | r.day << 2);
                b[3] = static_cast<uint8_t>(r.hour);
                b[4] = static_cast<uint8_t>(r.minute << 2);
            }
            b[1] = static_cast<uint8_t>(b[1] | (r.temp ? 1 : 0));
            b[2] = static_cast<uint8_t>((r.below ? 0x02 : 0) | (r.above ? 0x04 : 0) | (r.control1 ? 0x08 : 0) |
                                        (r.control2 ? 0x10 : 0) | (r.event ? 0x20 : 0) | (r.noDate ? 0x40 : 0));
            b[4] = static_cast<uint8_t>(b[4] | r.value >> 8);
            b[5] = static_cast<uint8_t>(r.value & 0xFF);
            const uint16_t sum = meterChecksum(b);
            // A record takes four words, three of data and its own checksum. Index 479 starts at
            // word 2040.
            const size_t at = static_cast<size_t>(124 + 4 * index);
            words_[at] = static_cast<uint16_t>(b[0] << 8 | b[1]);
            words_[at + 1] = static_cast<uint16_t>(b[2] << 8 | b[3]);
            words_[at + 2] = static_cast<uint16_t>(b[4] << 8 | b[5]);
            words_[at + 3] = sum;
            index = (index + 479) % 480;
        }
        words_[121] = static_cast<uint16_t>(124 + 4 * newestSlot);
        words_[122] = n == 0 ? 0xFFFF : static_cast<uint16_t>(n);
    }
    // The count and position words changed above lie inside checksummed spans, so this must come
    // last.
    fixChecksums();
}

std::vector<Result> MeridelMeterSimulator::results() const
{
    std::lock_guard lock(mutex_);
    std::vector<Result> out;
    if (kind_ == 1) {
        const int low = words_[53] & 0xFF;
        int n = 0;
        if (low != 0xFF) n = (low >> 4) * 10 + (low & 15);
        // Mirrors setResults, where a full memory of 100 wraps to 0.
        if (low == 0) n = 100;
        int slot = ((words_[53] >> 8) - 54) / 2;
        for (int i = 0; i < n; ++i) {
            const uint16_t w1 = words_[static_cast<size_t>(54 + 2 * slot)],
                           w2 = words_[static_cast<size_t>(55 + 2 * slot)];
            Result r;
            r.value = w1 & 0x3FF;
            r.temp = (w1 >> 11) & 1;
            r.timeSet = (w1 >> 10) & 1;
            r.month = r.timeSet ? w1 >> 12 : 0;
            r.day = r.timeSet ? (w2 >> 8) & 31 : 0;
            r.hour = r.timeSet ? ((w2 >> 13) & 7) | ((w2 >> 6) & 3) << 3 : 0;
            r.minute = r.timeSet ? w2 & 63 : 0;
            // The two words hold no year, so the default of 2026 is cleared.
            r.year = 0;
            out.push_back(r);
            slot = (slot + 99) % 100;
        }
    }
    return out;
}

uint16_t MeridelMeterSimulator::word(int address) const
{
    std::lock_guard lock(mutex_);
    return words_.at(static_cast<size_t>(address));
}

// Without fixChecksum a changed word no longer agrees with its sum, which is how a test gets a
// corrupted area.
void MeridelMeterSimulator::setWord(int address, uint16_t value, bool fixChecksum)
{
    std::lock_guard lock(mutex_);
    words_.at(static_cast<size_t>(address)) = value;
    if (fixChecksum) fixChecksums();
}

uint8_t MeridelMeterSimulator::byte(int address) const
{
    std::lock_guard lock(mutex_);
    return ram_.at(static_cast<size_t>(address));
}

void MeridelMeterSimulator::setByte(int address, uint8_t value)
{
    std::lock_guard lock(mutex_);
    ram_.at(static_cast<size_t>(address)) = value;
}

void MeridelMeterSimulator::setFaults(const Faults& faults)
{
    // Bytes already on the line meet the faults they were sent under.
    line_.settle();
    // The lock is taken only after settle(), leaving mutex_ free for onByte. The new faults
    // replace the old ones whole, so a silence that began after some block reads ends here.
    std::lock_guard lock(mutex_);
    faults_ = faults;
}

std::vector<uint8_t> MeridelMeterSimulator::commands() const
{
    std::lock_guard lock(mutex_);
    return commands_;
}

std::vector<int> MeridelMeterSimulator::executes() const
{
    std::lock_guard lock(mutex_);
    return executes_;
}

std::vector<int> MeridelMeterSimulator::wordWrites() const
{
    std::lock_guard lock(mutex_);
    return wordWrites_;
}

int MeridelMeterSimulator::wakeUps() const
{
    std::lock_guard lock(mutex_);
    return wakeUps_;
}

int MeridelMeterSimulator::signOffs() const
{
    std::lock_guard lock(mutex_);
    return signOffs_;
}

int MeridelMeterSimulator::area5Reads() const
{
    std::lock_guard lock(mutex_);
    return area5Reads_;
}

// Counts bytes received and bytes sent through reply(); those sent straight to line_, such as NAK,
// are not included. clearLog() does not reset it.
size_t MeridelMeterSimulator::bytesOnLine() const
{
    std::lock_guard lock(mutex_);
    return bytesOnLine_;
}

void MeridelMeterSimulator::clearLog()
{
    std::lock_guard lock(mutex_);
    commands_.clear();
    executes_.clear();
    wordWrites_.clear();
    wakeUps_ = signOffs_ = area5Reads_ = 0;
}

// Needs at least the command byte in pending_. Command 0x02 carries its own length: until the
// count has arrived the answer is 2, then 2 plus the count. For 02 8E 05 it becomes 7, so the
// command runs at its eighth byte. An unknown command has no arguments and is refused at once.
size_t MeridelMeterSimulator::argumentCount() const
{
    switch (pending_[0]) {
    case 0x04:
    case 0x07:
    case 0x17: return 2;
    case 0x18:
    case 0x57: return 3;
    case 0x58: return 4;
    case 0x02: return pending_.size() >= 3 ? 2 + pending_[2] : 2;
    default: return 0;
    }
}

void MeridelMeterSimulator::onByte(uint8_t byte, int64_t atMs)
{
    std::lock_guard lock(mutex_);
    ++bytesOnLine_;
    // 0x01 is a wake-up only where a command may begin; inside a command it is an argument. It is
    // counted even while the meter is silent.
    if (pending_.empty() && byte == 0x01) ++wakeUps_;
    if (faults_.silent) return;
    pending_.push_back(byte);
    if (pending_.size() == 1) commands_.push_back(byte);
    if (pending_.size() < 1 + argumentCount()) return;
    // run() reads its arguments from pending_ by reference, so the buffer is cleared only
    // afterwards.
    run(atMs);
    pending_.clear();
}

void MeridelMeterSimulator::reply(std::vector<uint8_t> bytes, bool data, int64_t atMs)
{
    if (data && faults_.extraByte) bytes.push_back(0x00);
    bytes.push_back(ACK);
    bytesOnLine_ += bytes.size();
    const int64_t start = atMs + faults_.replyDelayMs;
    if (!faults_.lineSpeed) {
        line_.send(std::string(bytes.begin(), bytes.end()), start);
        return;
    }
    // Eleven bits a byte at 9600 baud: start, eight data bits, two stop bits.
    for (size_t i = 0; i < bytes.size(); ++i) {
        line_.send(std::string(1, static_cast<char>(bytes[i])),
                   start + static_cast<int64_t>((i + 1) * 11 * 1000 + 9599) / 9600);
    }
}

void MeridelMeterSimulator::run(int64_t atMs)
{
    const std::vector<uint8_t>& p = pending_;
    const uint8_t command = p[0];
    // Wake-up, status and sign-off are handled before the NAK fault, so a refused command's status
    // can still be fetched. Fetching it resets it to 0.
    switch (command) {
    case 0x01: reply({}, false, atMs); return;
    case 0x09:
        if (shortStatus_) {
            shortStatus_ = false;
            line_.send(std::string(1, static_cast<char>(status_)), atMs);
        } else {
            reply({static_cast<uint8_t>(status_)}, false, atMs);
        }
        status_ = 0;
        return;
    case 0x12: ++signOffs_; return;
    default: break;
    }
    if (faults_.nakCommands > 0) {
        --faults_.nakCommands;
        status_ = faults_.nakStatus;
        shortStatus_ = faults_.shortStatusAfterNak;
        line_.send(std::string(1, static_cast<char>(NAK)), atMs + faults_.replyDelayMs);
        return;
    }
    const auto readWords = [&](int address, int count) {
        std::vector<uint8_t> bytes;
        for (int a = address; a < address + count; ++a) {
            const uint16_t w = words_.at(static_cast<size_t>(a));
            bytes.push_back(static_cast<uint8_t>(w >> 8));
            bytes.push_back(static_cast<uint8_t>(w));
        }
        return bytes;
    };
    switch (command) {
    case 0x06:
        reply(kind_ == 1 ? std::vector<uint8_t>{'0', '3', 'B'} : std::vector<uint8_t>{'0', '4', 'A'}, true, atMs);
        return;
    case 0x04: reply({ram_[p[1]]}, true, atMs); return;
    case 0x02:
        // The address wraps within the 256 bytes: four bytes written at 0xFE land in 0xFE, 0xFF,
        // 0x00 and 0x01.
        for (size_t i = 0; i < p[2]; ++i) ram_[(p[1] + i) & 0xFF] = p[3 + i];
        reply({}, false, atMs);
        return;
    case 0x07: {
        // This argument comes low byte first, unlike word addresses and values: 3047 arrives as E7
        // 0B.
        const int argument = p[1] | p[2] << 8;
        executes_.push_back(argument);
        if (argument == 68 && kind_ == 1) {
            // Clears only the count; the newest slot's address and the stored results stay in
            // memory.
            words_[53] = static_cast<uint16_t>((words_[53] & 0xFF00) | 0xFF);
            fixChecksums();
        }
        if (argument == 3047 && kind_ == 2) ram_[199] = ram_[144];
        reply({}, false, atMs);
        return;
    }
    case 0x17: {
        std::vector<uint8_t> bytes = readWords(p[1], p[2]);
        // Words 48 to 254 are the area without its checksum word at 255. The flipped bit is in the
        // high byte of word 58, and only in the reply, so a repeated read is correct once the
        // fault count runs out.
        if (p[1] == 48 && p[2] == 207) {
            ++area5Reads_;
            if (faults_.badArea5Reads > 0) {
                --faults_.badArea5Reads;
                bytes[20] ^= 0x01;
            }
        }
        reply(bytes, true, atMs);
        return;
    }
    case 0x18:
        words_.at(p[1]) = static_cast<uint16_t>(p[2] << 8 | p[3]);
        wordWrites_.push_back(p[1]);
        reply(std::vector<uint8_t>(faults_.endlessReply ? 600 : 0, 0), false, atMs);
        return;
    case 0x57: {
        const int address = p[1] << 8 | p[2];
        // Only reads of 120 words, that is 30 records, are counted, and only while this fault is
        // set. With silentAfterBlocks at 2, two blocks are answered and the third meets silence,
        // which lasts until setFaults().
        if (p[3] == 120 && faults_.silentAfterBlocks >= 0 && blockReads_++ >= faults_.silentAfterBlocks) {
            faults_.silent = true;
            return;
        }
        reply(readWords(address, p[3]), true, atMs);
        return;
    }
    case 0x58: {
        const int address = p[1] << 8 | p[2];
        words_.at(static_cast<size_t>(address)) = static_cast<uint16_t>(p[3] << 8 | p[4]);
        wordWrites_.push_back(address);
        reply({}, false, atMs);
        return;
    }
    case 0x1F:
        if (kind_ == 1) {
            reply({ram_[142], ram_[143], ram_[144], ram_[145], ram_[146]}, true, atMs);
        } else {
            // Puts kind 2's bytes in kind 1's reply order: month, day, hour, minute, second.
            reply({ram_[143], ram_[142], ram_[141], ram_[140], ram_[145]}, true, atMs);
        }
        return;
    default:
        status_ = 126;
        line_.send(std::string(1, static_cast<char>(NAK)), atMs);
        return;
    }
}

CommandLineMeterSimulator::CommandLineMeterSimulator(Line line)
    : line_(line, [this](uint8_t byte, int64_t atMs) {
          std::lock_guard lock(mutex_);
          received_.push_back(byte);
          if (byte != CR) {
              lineText_ += static_cast<char>(byte);
              line_.send(std::string(1, static_cast<char>(byte)), atMs);
              return;
          }
          // A reset counts once its CR arrives, and characters before the 0x1D on the same line do
          // not matter.
          if (lineText_.ends_with('\x1D')) ++resets_;
          lineText_.clear();
          line_.send(std::string{static_cast<char>(ACK), static_cast<char>(ACK)}, atMs);
      })
{}

std::vector<uint8_t> CommandLineMeterSimulator::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

int CommandLineMeterSimulator::resets() const
{
    std::lock_guard lock(mutex_);
    return resets_;
}

} // namespace beacon::meridel::sim
