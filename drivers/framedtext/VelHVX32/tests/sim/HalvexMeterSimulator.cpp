/*
 * Plays the meter's end of the line, one received byte at a time. After a wake-up, a five-byte
 * command goes to onCommand(), which answers with a block (ESC), waits for one from the driver
 * (SUB) or acts at once (CAN). Answer blocks leave in chunks, each further one released by the
 * driver's ACK. receive() holds mutex_ for the whole step, so the private helpers it calls must
 * not lock again. Delays are not slept: they are added to nowMs_, which stamps the bytes sent.
 */
#include "drivers/framedtext/VelHVX32/tests/sim/HalvexMeterSimulator.h"

#include <algorithm>

namespace beacon::halvex::sim {
namespace {

constexpr uint8_t ENQ = 0x05, ACK = 0x06, DC1 = 0x11, NAK = 0x15, CAN = 0x18, SUB = 0x1A, ESC = 0x1B;
constexpr size_t kChunkBytes = 16;

// Places a field of `width` bits at `shift` in a word.
uint32_t field(int value, int shift, int width)
{
    // The mask cuts a value that is too large instead of letting it spill into the next field:
    // 1025 in 10 bits becomes 1. Width must stay below 32, or the shift is undefined.
    return (static_cast<uint32_t>(value) & ((1u << width) - 1)) << shift;
}

void littleEndian(uint32_t word, uint8_t* out)
{
    out[0] = word & 0xFF;
    out[1] = (word >> 8) & 0xFF;
    out[2] = (word >> 16) & 0xFF;
    out[3] = word >> 24;
}

// Puts two decimal digits in one byte, so 9 and 8 give 0x98.
uint8_t packed(int high, int low) { return static_cast<uint8_t>(high * 16 + low); }

} // namespace

uint16_t meterCrc(const std::vector<uint8_t>& bytes)
{
    // Bit by bit, the way the meter's firmware would: reflected 0x8005.
    uint16_t crc = 0;
    for (uint8_t byte : bytes) {
        for (int bit = 0; bit < 8; ++bit) {
            // Takes the lowest bit of each byte first, to match the reflected polynomial. The
            // register starts at 0, so the single byte 0x01 gives 0xC0C1 and empty input gives 0.
            const bool mix = ((crc ^ (byte >> bit)) & 1) != 0;
            crc = static_cast<uint16_t>(crc >> 1);
            if (mix) crc ^= 0xA001;
        }
    }
    return crc;
}

std::array<uint8_t, 8> encodeResult(const StoredResult& r)
{
    // The fields fill the 32 bits without a gap, so widening one means moving its neighbours.
    const uint32_t a = field(r.meal, 0, 2) | field(r.units, 2, 3) | field(r.event, 5, 4) | field(r.dose2, 9, 6) |
                       field(r.tempWarning, 15, 1) | field(r.dose1, 16, 6) | field(r.value, 22, 10);
    // The year is stored modulo 64: 2024 gives 2077 % 64 = 29. Code 0 stands for no year, so 1995
    // and 2059 cannot be told from it.
    const int yearCode = r.year ? (r.year + 53) % 64 : 0;
    // Bits 24 and 25 belong to no field and stay zero.
    const uint32_t b = field(r.hour, 0, 5) | field(r.minute, 5, 6) | field(r.day, 11, 5) | field(r.month, 16, 4) |
                       field(r.control1, 20, 1) | field(r.range, 21, 2) | field(r.control2, 23, 1) |
                       field(yearCode, 26, 6);
    std::array<uint8_t, 8> bytes{};
    littleEndian(a, bytes.data());
    littleEndian(b, bytes.data() + 4);
    return bytes;
}

// line_ is declared last in the class, so the state its callback touches is built before it and
// destroyed after it.
HalvexMeterSimulator::HalvexMeterSimulator(int kind, Line line)
    : kind_(kind),
      // 14:30 on 2024-05-17, format 1, language 2, patient 12345678, five more settings.
      parameterSet_{14, 30, 17, 5, 28, 1, 2, 0x12, 0x34, 0x56, 0x78, 9, 8, 7, 6, 5},
      line_(line, [this](uint8_t byte, int64_t atMs) { receive(byte, atMs); })
{}

// Takes no lock itself, because setMemoryBytes() does and the mutex is not recursive.
void HalvexMeterSimulator::setMemory(int memory, const std::vector<StoredResult>& results)
{
    std::vector<uint8_t> bytes;
    for (const StoredResult& r : results) {
        const auto record = encodeResult(r);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    setMemoryBytes(memory, bytes);
}

void HalvexMeterSimulator::setMemoryBytes(int memory, const std::vector<uint8_t>& bytes)
{
    std::lock_guard lock(mutex_);
    // at() throws for a memory outside 0 to 2, a negative one included.
    memories_.at(static_cast<size_t>(memory)) = bytes;
}

std::vector<uint8_t> HalvexMeterSimulator::memoryBytes(int memory) const
{
    std::lock_guard lock(mutex_);
    return memories_.at(static_cast<size_t>(memory));
}

// Replaces the whole set, so a fault not named in the new one is switched off.
void HalvexMeterSimulator::setFaults(const Faults& faults)
{
    // Bytes already on the line meet the faults they were sent under.
    line_.settle();
    std::lock_guard lock(mutex_);
    faults_ = faults;
}

std::vector<uint8_t> HalvexMeterSimulator::parameterSet() const
{
    std::lock_guard lock(mutex_);
    return parameterSet_;
}

std::vector<std::string> HalvexMeterSimulator::commands() const
{
    std::lock_guard lock(mutex_);
    return commands_;
}

void HalvexMeterSimulator::clearCommands()
{
    std::lock_guard lock(mutex_);
    commands_.clear();
}

int HalvexMeterSimulator::resets() const
{
    std::lock_guard lock(mutex_);
    return resets_;
}

int HalvexMeterSimulator::wakeUps() const
{
    std::lock_guard lock(mutex_);
    return wakeUps_;
}

int HalvexMeterSimulator::blockNaks() const
{
    std::lock_guard lock(mutex_);
    return blockNaks_;
}

size_t HalvexMeterSimulator::bytesOnLine() const
{
    std::lock_guard lock(mutex_);
    return bytesOnLine_;
}

int HalvexMeterSimulator::signOffs() const
{
    std::lock_guard lock(mutex_);
    return signOffs_;
}

void HalvexMeterSimulator::sendBytes(const std::vector<uint8_t>& bytes)
{
    bytesOnLine_ += bytes.size();
    if (!faults_.lineSpeed) {
        line_.send(std::string(bytes.begin(), bytes.end()), nowMs_);
        return;
    }
    // 10 bits a byte at 9600 baud: 1.04 ms each.
    for (size_t i = 0; i < bytes.size(); ++i)
        line_.send(std::string(1, static_cast<char>(bytes[i])), nowMs_ + static_cast<int64_t>((i + 1) * 104 / 100));
    nowMs_ += static_cast<int64_t>(bytes.size() * 104 / 100);
}

void HalvexMeterSimulator::receive(uint8_t byte, int64_t atMs)
{
    std::lock_guard lock(mutex_);
    // The meter's clock may already be ahead of the arrival time because of an added delay, and it
    // must not run backwards.
    nowMs_ = std::max(nowMs_, atMs);
    ++bytesOnLine_;
    if (byte == ENQ) ++wakeUps_;
    if (faults_.silent) return;
    // A wake-up ends whatever was going on.
    if (byte == ENQ && state_ != State::BlockLength && state_ != State::BlockData) {
        state_ = State::Idle;
        sendBytes({ACK});
        return;
    }
    switch (state_) {
    case State::Idle:
        if (byte == ESC || byte == SUB || byte == CAN) {
            input_.assign(1, byte);
            state_ = State::Command;
        }
        return;
    case State::Command:
        input_.push_back(byte);
        if (input_.size() == 5) {
            // Set before the call, because onCommand() may move on to BlockLength or SendingBlock
            // and that state must survive.
            state_ = State::Idle;
            onCommand();
        }
        return;
    case State::BlockLength:
        input_.push_back(byte);
        if (input_.size() == 2) {
            // Low byte first, payload only: 320 bytes arrive as 0x40 0x01.
            expected_ = input_[0] | size_t{input_[1]} << 8;
            receivedChunks_ = 0;
            state_ = State::BlockData;
        }
        return;
    case State::BlockData: {
        input_.push_back(byte);
        // Leaves out the two length bytes but counts the CRC. A payload of 320 is acknowledged at
        // 16, 32 and so on up to 304; the ACK or NAK at 322 comes from onBlock().
        const size_t data = input_.size() - 2;
        // Each full chunk of payload followed by more payload is acknowledged.
        if (data <= expected_ && data % kChunkBytes == 0 && expected_ - data > 0) {
            if (receivedChunks_++ == 0) nowMs_ += faults_.firstChunkAckDelayMs;
            sendBytes({ACK});
        }
        if (data == expected_ + 2) {
            state_ = State::Idle;
            onBlock();
        }
        return;
    }
    case State::SendingBlock:
        // An ACK asks for the next chunk while bytes remain and closes the block once they are
        // gone. A NAK ends the block at any point, and nothing is sent again.
        if (byte == ACK && sent_ < outgoing_.size()) sendNextChunk();
        else if (byte == ACK || byte == NAK) {
            if (byte == NAK) ++blockNaks_;
            state_ = State::Idle;
        }
        return;
    }
}

void HalvexMeterSimulator::onCommand()
{
    const std::vector<uint8_t> head(input_.begin(), input_.begin() + 3);
    if ((input_[3] | input_[4] << 8) != meterCrc(head)) {
        sendBytes({NAK});
        return;
    }
    const std::string name(input_.begin(), input_.begin() + 3);
    // Logged after the CRC check but before the NAK fault, so refused commands count and damaged
    // ones do not.
    commands_.push_back(name);
    if (faults_.nakCommands) {
        sendBytes({NAK});
        return;
    }
    // Added once per accepted command, so the ACK and what follows it are all late by this much.
    nowMs_ += faults_.replyDelayMs;
    sendBytes({ACK});
    const char a = name[1], b = name[2];
    const int memory = b - '0';
    // Letters fall outside 0 to 2 here, which guards the array accesses below.
    const bool memoryDigit = memory >= 0 && memory < 3;
    if (name[0] == ESC) {
        if (a == 'D' && b == 'I') {
            std::vector<uint8_t> info{static_cast<uint8_t>(kind_), 0, 0x12, 0x34, packed(9, 8), packed(7, 6),
                                      packed(5, 4), packed(3, 2)};
            // Length and CRC are computed from the shortened payload, so the block is well formed
            // and just too small.
            if (faults_.shortAnswers) info.pop_back();
            answer(info);
        } else if (a == 'P' && b == 'S') {
            answer(faults_.shortAnswers ? std::vector<uint8_t>(parameterSet_.begin(), parameterSet_.begin() + 10)
                                        : parameterSet_);
        } else if (a == 'N' && memoryDigit) {
            const size_t count = memories_[static_cast<size_t>(memory)].size() / 8;
            std::vector<uint8_t> answered{static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8)};
            if (faults_.shortAnswers) answered.pop_back();
            answer(answered);
        } else if (a == 'P' && memoryDigit) {
            answer(memories_[static_cast<size_t>(memory)]);
        }
        return;
    }
    if (name[0] == SUB) {
        // Kept apart because input_ is reused for the block that follows.
        pending_ = name;
        input_.clear();
        state_ = State::BlockLength;
        return;
    }
    // CAN: the action, then DC1 when it is done.
    if (a == 'D' && memoryDigit) memories_[static_cast<size_t>(memory)].clear();
    if (a == 'R' && b == 'S') {
        ++resets_;
        for (auto& m : memories_) m.clear();
    }
    if (a == 'T' && b == 'O') ++signOffs_;
    // Checked after the action, so the meter has done its work and just fails to confirm it.
    if (faults_.unansweredCan == a) return;
    sendBytes({DC1});
}

void HalvexMeterSimulator::onBlock()
{
    // The CRC covers the two length bytes as well as the payload. A mismatch leaves the stored
    // data unchanged.
    const std::vector<uint8_t> whole(input_.begin(), input_.end() - 2);
    const uint16_t crc = static_cast<uint16_t>(input_[input_.size() - 2] | input_.back() << 8);
    if (crc != meterCrc(whole)) {
        sendBytes({NAK});
        return;
    }
    const std::vector<uint8_t> payload(whole.begin() + 2, whole.end());
    const char a = pending_[1], b = pending_[2];
    if (a == 'P' && b == 'S') parameterSet_ = payload;
    // A payload of another size changes nothing but is still acknowledged.
    if (a == 'T' && b == 'D' && payload.size() == 5) std::copy(payload.begin(), payload.end(), parameterSet_.begin());
    if (a == 'U' && b == 'I' && payload.size() == 4) std::copy(payload.begin(), payload.end(), parameterSet_.begin() + 7);
    if (a == 'P' && b >= '0' && b <= '2') memories_[static_cast<size_t>(b - '0')] = payload;
    sendBytes({ACK});
}

void HalvexMeterSimulator::answer(const std::vector<uint8_t>& payload)
{
    // The CRC is computed over the claimed length, so a garbled length is the block's one defect.
    const size_t claimed = faults_.garbledLength ? 0xFFFF : payload.size();
    std::vector<uint8_t> whole(payload.size() + 4);
    whole[0] = static_cast<uint8_t>(claimed & 0xFF);
    whole[1] = static_cast<uint8_t>(claimed >> 8);
    std::copy(payload.begin(), payload.end(), whole.begin() + 2);
    uint16_t crc = meterCrc(std::vector<uint8_t>(whole.begin(), whole.end() - 2));
    // Flips one bit in each CRC byte, so the result can never match.
    if (faults_.badBlockCrc) crc ^= 0x0101;
    whole[whole.size() - 2] = static_cast<uint8_t>(crc);
    whole[whole.size() - 1] = static_cast<uint8_t>(crc >> 8);
    sendBytes({whole[0], whole[1]});
    // An empty answer is just the length 00 00, with no CRC, and the state stays Idle.
    if (payload.empty() && !faults_.garbledLength) return;
    // The CRC travels in the chunks with the payload: 40 bytes of results make chunks of 16, 16
    // and 10.
    outgoing_.assign(whole.begin() + 2, whole.end());
    sent_ = 0;
    chunksSent_ = 0;
    state_ = State::SendingBlock;
    sendNextChunk();
}

void HalvexMeterSimulator::sendNextChunk()
{
    // The state stays SendingBlock, so further ACKs get nothing until a NAK or a wake-up ends the
    // block.
    if (faults_.silentAfterChunks >= 0 && chunksSent_ >= faults_.silentAfterChunks) return;
    const size_t n = std::min(kChunkBytes, outgoing_.size() - sent_);
    std::vector<uint8_t> chunk(outgoing_.begin() + static_cast<std::ptrdiff_t>(sent_),
                               outgoing_.begin() + static_cast<std::ptrdiff_t>(sent_ + n));
    sent_ += n;
    if (faults_.dropInChunk == chunksSent_++) {
        faults_.dropInChunk = -1;
        // Needs a chunk of at least 7 bytes. A full one shrinks to 13, and sent_ already counts
        // the lost bytes, so they are not sent later.
        chunk.erase(chunk.begin() + 4, chunk.begin() + 7);
    }
    if (faults_.splitChunkMs > 0 && chunk.size() > 1) {
        // An odd size puts the extra byte in the second half: 13 bytes go as 6 and 7.
        const std::vector<uint8_t> first(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(chunk.size() / 2));
        sendBytes(first);
        nowMs_ += faults_.splitChunkMs;
        chunk.erase(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(chunk.size() / 2));
    }
    sendBytes(chunk);
    // The last chunk is not acknowledged on its own unless it is full.
}

} // namespace beacon::halvex::sim
