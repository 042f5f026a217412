#pragma once
// A Glimra Meridel simulated from the meter's side of the line: a byte-in,
// byte-out state machine over a memory model of either kind (words with
// their checksummed areas or ranges, stored results, the clock bytes),
// driven by a pseudo-terminal's thread or by the in-memory pair's callback.
// Its checksums and record layouts are its own code, apart from the
// driver's, and it misbehaves on request.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "testing/SimulatedLine.h"

namespace beacon::meridel::sim {

using Line = beacon::testing::SimulatedLine::Kind;

struct Result {
    int value = 100; // 0..1023
    int year = 2026; // kind 2 only
    int month = 1, day = 1, hour = 0, minute = 0;
    bool timeSet = true; // kind 1: without it the result has no date
    bool noDate = false; // kind 2
    bool temp = false;
    bool below = false, above = false, control1 = false, control2 = false, event = false; // kind 2
};

struct Faults {
    bool silent = false;              // answers nothing at all
    int replyDelayMs = 0;             // waits this long before every answer
    int nakCommands = 0;              // refuses this many commands with NAK
    int nakStatus = 9;                // the status a refusal leaves
    bool extraByte = false;           // one data byte more than asked before the ACK
    int silentAfterBlocks = -1;       // falls silent after this many record block reads
    int badArea5Reads = 0;            // this many reads of words 48..254 come back with a bit flipped
    bool lineSpeed = false;           // bytes leave at 9600 8N2 (1.15 ms each)
    bool shortStatusAfterNak = false; // the status fetched after a refusal comes without its ACK
    bool endlessReply = false;        // answers a word write with 600 bytes of zeros before the ACK
};

uint16_t meterChecksum(const std::vector<uint8_t>& bytes);

class MeridelMeterSimulator {
public:
    explicit MeridelMeterSimulator(int kind, Line line = Line::PseudoTerminal);

    const std::string& devicePath() const { return line_.devicePath(); }
    beacon::testing::SimulatedLine& line() { return line_; }
    int kind() const { return kind_; }

    // Stores results, newest first; kind 1 puts the newest at word newestSlot,
    // kind 2 at record index newestSlot. Areas and checksums follow.
    void setResults(const std::vector<Result>& newestFirst, int newestSlot);
    // The results as the meter holds them, newest first, read from its memory.
    std::vector<Result> results() const;
    uint16_t word(int address) const;
    // Changes a word; its checksum word stays as it was unless asked.
    void setWord(int address, uint16_t value, bool fixChecksum = false);
    uint8_t byte(int address) const;
    void setByte(int address, uint8_t value);
    // Whether every checksum word of the memory matches its area or range.
    bool checksumsHold() const;
    void setFaults(const Faults& faults);

    // What the meter saw: command bytes that began a command, Execute
    // arguments, word addresses written, wake-ups and sign-offs.
    std::vector<uint8_t> commands() const;
    std::vector<int> executes() const;
    std::vector<int> wordWrites() const;
    int wakeUps() const;
    int signOffs() const;
    int area5Reads() const;
    size_t bytesOnLine() const;
    void clearLog();

private:
    void onByte(uint8_t byte, int64_t atMs);
    void run(int64_t atMs);
    void reply(std::vector<uint8_t> bytes, bool data, int64_t atMs);
    void fixChecksums();
    size_t argumentCount() const;

    int kind_;
    mutable std::mutex mutex_;
    std::vector<uint16_t> words_;
    std::vector<uint8_t> ram_;
    Faults faults_;
    int status_ = 0;
    bool shortStatus_ = false;
    std::vector<uint8_t> pending_; // the command being received
    std::vector<uint8_t> commands_;
    std::vector<int> executes_;
    std::vector<int> wordWrites_;
    int wakeUps_ = 0, signOffs_ = 0, area5Reads_ = 0, blockReads_ = 0;
    size_t bytesOnLine_ = 0;
    beacon::testing::SimulatedLine line_;
};

// A meter of the command-line family: it echoes every character and answers
// each command line (ended by CR) with ACK, then ACK again when done.
class CommandLineMeterSimulator {
public:
    explicit CommandLineMeterSimulator(Line line = Line::PseudoTerminal);
    const std::string& devicePath() const { return line_.devicePath(); }
    std::vector<uint8_t> received() const;
    int resets() const; // command lines that were the reset (0x1D)

private:
    mutable std::mutex mutex_;
    std::vector<uint8_t> received_;
    std::string lineText_;
    int resets_ = 0;
    beacon::testing::SimulatedLine line_;
};

} // namespace beacon::meridel::sim
