/*
 * Carries out the exchanges with the meter over the serial port. A command wakes the meter and
 * waits for its acknowledgement; ask then receives a block and write sends one. The port is null
 * until open succeeds: command, receive and send test for that, while the private helpers use it
 * unchecked. Bytes are framed and checked with the codec's functions, and progress steps go out as
 * chunks pass.
 */
#include "drivers/framedtext/VelHVX32/HalvexLink.h"

#include <string>

#include "drivers/framedtext/PortReads.h"
#include "drivers/framedtext/VelHVX32/HalvexCodec.h"

namespace beacon::halvex {
namespace {

using namespace beacon::framedtext;
using platform::serial::PURGE_RXCLEAR;
using platform::serial::PURGE_TXCLEAR;

constexpr int kWakeTries = 6;
constexpr uint32_t kWakeMs = 100;
constexpr uint32_t kAckMs = 800;
constexpr uint32_t kDoneMs = 4000;
constexpr uint32_t kChunkMs = 1000;
constexpr uint32_t kFirstChunkAckMs = 6000;
constexpr uint32_t kEmptyBlockPauseMs = 100;
constexpr int kCommandTries = 2;

} // namespace

HalvexLink::HalvexLink(LastError& error, beacon::drivers::Timing timing) : error_(error), timing_(timing) {}

HalvexLink::~HalvexLink() = default;

bool HalvexLink::open(int port)
{
    // Releases a port still held from an earlier connection before opening again.
    close();
    port_ = platform::serial::Port::open("COM" + std::to_string(port));
    if (!port_) return false;
    platform::serial::LineSettings s;
    if (!port_->getSettings(s)) {
        close();
        return false;
    }
    s.baud = 9600;
    s.parity = platform::serial::Parity::None;
    s.dataBits = 8;
    s.stopBits = platform::serial::StopBits::One;
    if (!port_->setSettings(s)) {
        close();
        return false;
    }
    port_->purge(PURGE_RXCLEAR | PURGE_TXCLEAR);
    return true;
}

void HalvexLink::close() { port_.reset(); }

// Returns false so that a failing path can record the error and leave in one statement.
bool HalvexLink::noResponse()
{
    recordNoResponse(error_);
    return false;
}

bool HalvexLink::sendBytes(const uint8_t* data, size_t size) { return port_->write(data, size) == size; }

bool HalvexLink::awaitByte(uint8_t expected, uint32_t timeoutMs)
{
    uint8_t byte = 0;
    return readWithin(*port_, &byte, 1, timing_.timeout(timeoutMs)) && byte == expected;
}

// Six tries of 100 ms each; a wrong byte uses up a try like silence does, while a failed write
// gives up at once.
bool HalvexLink::wake()
{
    for (int i = 0; i < kWakeTries; ++i) {
        if (!sendBytes(&kEnq, 1)) return false;
        if (awaitByte(kAck, kWakeMs)) return true;
    }
    return false;
}

bool HalvexLink::command(uint8_t prefix, char first, char second)
{
    if (!port_) return noResponse();
    const std::vector<uint8_t> bytes = halvex::command(prefix, first, second);
    // Drops leftovers of an earlier exchange, which could otherwise be taken for the
    // acknowledgement.
    port_->purge(PURGE_RXCLEAR);
    for (int attempt = 0; attempt < kCommandTries; ++attempt) {
        // A meter that does not wake ends the command; only a failure after the wake-up leads to
        // the second try.
        if (!wake()) return noResponse();
        if (!sendBytes(bytes.data(), bytes.size())) continue;
        if (!awaitByte(kAck, kAckMs)) continue;
        if (prefix == kCan && !awaitByte(kDc1, kDoneMs)) continue;
        return true;
    }
    return noResponse();
}

void HalvexLink::step(size_t chunk)
{
    // Every fifth chunk is 80 bytes, or ten result records.
    if (!progress_ || chunk % 5 != 0) return;
    const auto* sink = reinterpret_cast<const JX_PROGRESSSINK*>(progress_);
    if (sink->send) sink->send(sink->context, JX_PBM_STEPIT, 0, 0);
}

bool HalvexLink::readChunk(uint8_t* data, size_t size)
{
    return readWithin(*port_, data, size, timing_.timeout(kChunkMs));
}

bool HalvexLink::receive(size_t capacity, std::vector<uint8_t>& payload)
{
    payload.clear();
    if (!port_) return noResponse();
    uint8_t length[2] = {};
    if (!readWithin(*port_, length, 2, timing_.timeout(kAckMs))) return noResponse();
    // An empty block has no CRC to read and gets no ACK. Any other size counts four more bytes
    // against capacity: 320 records need 2560 + 4 = 2564, which is kMemoryCapacity.
    const size_t size = length[0] | size_t{length[1]} << 8;
    if (size == 0) {
        port_->sleepMs(timing_.pause(kEmptyBlockPauseMs));
        return true;
    }
    // The length never sizes a read past the buffer.
    if (size + 4 > capacity) {
        recordBufferTooSmall(error_);
        return false;
    }
    std::vector<uint8_t> rest(size + 2);
    size_t chunks = 0;
    for (size_t at = 0; at < rest.size(); at += kChunk) {
        const size_t n = std::min(kChunk, rest.size() - at);
        if (!readChunk(&rest[at], n)) return noResponse();
        if (n == kChunk && !sendBytes(&kAck, 1)) return noResponse();
        step(++chunks);
    }
    // The CRC also covers the two length bytes, so they are joined to the payload again before
    // checking.
    std::vector<uint8_t> whole{length[0], length[1]};
    whole.insert(whole.end(), rest.begin(), rest.end() - 2);
    const uint16_t crc = crc16(whole.data(), whole.size());
    if ((rest[size] | rest[size + 1] << 8) != crc) {
        sendBytes(&kNak, 1);
        return noResponse();
    }
    if (!sendBytes(&kAck, 1)) return noResponse();
    payload.assign(rest.begin(), rest.end() - 2);
    return true;
}

bool HalvexLink::send(const std::vector<uint8_t>& payload)
{
    if (!port_) return noResponse();
    const std::vector<uint8_t> bytes = block(payload);
    port_->purge(PURGE_RXCLEAR | PURGE_TXCLEAR);
    if (!sendBytes(bytes.data(), 2)) return noResponse();
    size_t chunks = 0;
    for (size_t at = 0; at < payload.size(); at += kChunk) {
        const size_t remaining = payload.size() - at;
        const size_t n = std::min(kChunk, remaining);
        if (!sendBytes(&bytes[2 + at], n)) return noResponse();
        // An ACK is awaited only while more payload follows: 40 bytes go out as 16, 16 and 8, with
        // a wait after the first two. The last chunk is covered by the ACK that follows the CRC.
        // The first wait is much longer than the others.
        if (remaining > kChunk && !awaitByte(kAck, chunks == 0 ? kFirstChunkAckMs : kAckMs)) return noResponse();
        step(++chunks);
    }
    if (!sendBytes(&bytes[2 + payload.size()], 2) || !awaitByte(kAck, kAckMs)) return noResponse();
    return true;
}

bool HalvexLink::ask(char first, char second, size_t capacity, std::vector<uint8_t>& payload)
{
    // Nothing is received unless the command was acknowledged; whichever half fails has recorded
    // the error.
    return command(kEsc, first, second) && receive(capacity, payload);
}

bool HalvexLink::write(char first, char second, const std::vector<uint8_t>& payload)
{
    return command(kSub, first, second) && send(payload);
}

} // namespace beacon::halvex
