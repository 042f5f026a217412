#pragma once
// A Halvex meter simulated from the meter's side of the line: a byte-in,
// byte-out state machine driven by a pseudo-terminal's thread or by the
// in-memory pair's callback. It keeps kinds 1, 3 and 4 with up to three
// result memories and a parameter set, serves DI/PS/TD/UI/N/P/D/RS/TO with
// its own CRC and record encoder, and misbehaves on request.

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "testing/SimulatedLine.h"

namespace beacon::halvex::sim {

// One stored result as the meter sees it; encoded into its 8 bytes by the meter.
struct StoredResult {
    int year = 0; // 0: the meter keeps no year
    int month = 1, day = 1, hour = 0, minute = 0;
    int value = 0;      // 0..1023
    int range = 0;      // 0 in range, 1 high, 2 low, 3 no measurement
    int meal = 0;       // 1 after, 2 before
    int units = 0;      // carbohydrate units field, 0..7
    int event = 0;      // 0..15
    int dose1 = 0;      // 6-bit dose fields
    int dose2 = 0;
    bool tempWarning = false;
    bool control1 = false;
    bool control2 = false;
};

std::array<uint8_t, 8> encodeResult(const StoredResult& result);
uint16_t meterCrc(const std::vector<uint8_t>& bytes);

struct Faults {
    bool silent = false;         // answers nothing at all
    bool badBlockCrc = false;    // answer blocks carry a wrong CRC
    bool garbledLength = false;  // answer blocks claim 0xFFFF bytes
    int replyDelayMs = 0;        // waits this long before every answer
    int firstChunkAckDelayMs = 0; // waits this long before acknowledging the first chunk it receives
    bool nakCommands = false;    // answers every command with NAK
    int silentAfterChunks = -1;  // stops an answer block after this many chunks
    bool shortAnswers = false;   // device information of 7 bytes, parameter set of 10, count of 1
    bool lineSpeed = false;      // bytes leave at 9600 8N1 (1.04 ms each)
    int splitChunkMs = 0;        // sends each answer chunk in two halves this far apart
    int dropInChunk = -1;        // loses three bytes of this answer chunk (an overrun); once
    int unansweredCan = -1;      // no DC1 after this CAN command letter
};

using Line = beacon::testing::SimulatedLine::Kind;

class HalvexMeterSimulator {
public:
    explicit HalvexMeterSimulator(int kind, Line line = Line::PseudoTerminal);

    const std::string& devicePath() const { return line_.devicePath(); }
    int64_t nowMs() const { return line_.nowMs(); }

    void setMemory(int memory, const std::vector<StoredResult>& results);
    void setMemoryBytes(int memory, const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> memoryBytes(int memory) const;
    void setFaults(const Faults& faults);
    std::vector<uint8_t> parameterSet() const;
    // Commands received whole and with a good CRC: prefix byte and two letters.
    std::vector<std::string> commands() const;
    void clearCommands();
    int resets() const;
    // Wake-up bytes seen, answered or not.
    int wakeUps() const;
    // NAKs the driver sent for answer blocks.
    int blockNaks() const;
    int signOffs() const;
    // Bytes that crossed the line either way.
    size_t bytesOnLine() const;

private:
    enum class State { Idle, Command, BlockLength, BlockData, SendingBlock };

    void receive(uint8_t byte, int64_t atMs);
    void onCommand();
    void answer(const std::vector<uint8_t>& payload);
    void sendNextChunk();
    void onBlock();
    void sendBytes(const std::vector<uint8_t>& bytes);

    mutable std::mutex mutex_;
    int kind_;
    std::array<std::vector<uint8_t>, 3> memories_;
    std::vector<uint8_t> parameterSet_;
    Faults faults_;
    std::vector<std::string> commands_;
    int resets_ = 0;
    int signOffs_ = 0;
    int wakeUps_ = 0;
    int blockNaks_ = 0;
    size_t bytesOnLine_ = 0;

    State state_ = State::Idle;
    int64_t nowMs_ = 0;
    std::vector<uint8_t> input_;
    std::string pending_; // the SUB command whose block is coming
    size_t expected_ = 0;
    size_t receivedChunks_ = 0;
    std::vector<uint8_t> outgoing_;
    size_t sent_ = 0;
    int chunksSent_ = 0;
    testing::SimulatedLine line_;
};

} // namespace beacon::halvex::sim
