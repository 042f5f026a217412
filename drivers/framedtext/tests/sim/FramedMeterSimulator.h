#pragma once
// A meter of the framed-text family, simulated from the meter's side of a
// line: it echoes command characters, answers in check-summed frames, holds
// result lines, configuration and set-up texts, and can misbehave on request.
// On a pseudo-terminal it runs on the line's thread in real time; on the
// in-memory pair it answers on the pair's virtual clock, so faults that only
// wait for time-outs cost no real time. The bytes on the wire are the same.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "testing/SimulatedLine.h"

namespace beacon::framedtext::sim {

struct MeterProfile {
    std::map<std::string, std::string> config; // "C" item -> text ("4" is the model)
    std::map<std::string, std::string> setup;  // "S"/0x0C item -> text
    std::set<char> commands;                   // command bytes the meter serves
};

struct Faults {
    bool silent = false;             // answers nothing at all
    int badChecksumFrames = 0;       // this many answer frames go out with a wrong checksum (-1: all)
    bool garbledFrame = false;       // answer frames carry a length that is no hex number
    bool shortFrame = false;         // answer frames claim a length below two
    int slowAnswerMs = 0;            // pause before every answer
    bool nakEveryCommand = false;    // answers every command line with NAK
    int stopAfterFrames = -1;        // goes silent after this many answer frames
    bool foreignProbe = false;       // answers the probe as a meter of another protocol
    bool refuseData = false;         // refuses incoming data frames with CAN
    int extraFramesPerBlock = 0;     // sends this many more lines than a block asked for
    long reportedCount = -1;         // the stored count it reports (-1: the number of lines)
    bool blocksWithoutLines = false; // answers a block request with a bare ACK
    bool stopInsideFrame = false;    // goes silent after the first half of an answer frame
    char armedBy = 0;                // the faults start with the first command line of this byte (0: at once)
};

using Line = beacon::testing::SimulatedLine::Kind;

class FramedMeterSimulator {
public:
    explicit FramedMeterSimulator(MeterProfile profile, Line line = Line::PseudoTerminal);
    ~FramedMeterSimulator();

    // What BEACON_COM<n> names for the driver to open.
    const std::string& devicePath() const { return line_.devicePath(); }
    // The line's clock (virtual on the in-memory pair), in ms.
    int64_t nowMs() const { return line_.nowMs(); }

    void setLines(std::vector<std::string> lines);
    std::vector<std::string> lines() const;
    // Takes effect for the bytes the port sends after the call: first waits
    // until the meter has handled those sent before it.
    void setFaults(const Faults& faults);
    std::string setup(const std::string& item) const;
    // Command lines received (command byte and TAB-separated arguments).
    std::vector<std::string> commands() const;
    void clearCommands();
    size_t bytesReceived() const { return bytesIn_; }
    size_t bytesSent() const { return bytesOut_; }
    int signOffs() const { return signOffs_; }
    // Speed switches the infrared adapter was given (0x13 bytes).
    int adapterSwitches() const { return adapterSwitches_; }
    // The speed the device side of the line is set to, in baud (0 when unknown).
    unsigned lineSpeed() const;

private:
    // Where the meter is between bytes; each state but Idle ends at its deadline.
    enum class State { Idle, CommandLine, DataFrame, FrameReply };

    void receive(uint8_t byte, int64_t atMs);
    void idle(uint8_t byte);
    void endCommandLine();
    void dataByte(uint8_t byte);
    void answer();
    void sendFrame();
    void expect(State state, int64_t timeoutMs);
    void put(const std::string& bytes);
    void putByte(uint8_t byte) { put(std::string(1, static_cast<char>(byte))); }
    Faults faults() const;
    std::vector<std::string> answerFor(char command, const std::vector<std::string>& args, bool& hasAnswer);

    mutable std::mutex mutex_;
    MeterProfile profile_;
    Faults faults_;
    Faults armed_; // faults waiting for their command (armedBy not 0)
    std::vector<std::string> lines_;
    std::vector<std::string> commands_;
    std::string status_ = "0000";
    int framesSent_ = 0;
    bool probed_ = false;
    std::atomic<size_t> bytesIn_{0}, bytesOut_{0};
    std::atomic<int> signOffs_{0};
    std::atomic<int> adapterSwitches_{0};

    // The exchange in progress; touched only by the line's handler.
    State state_ = State::Idle;
    int64_t nowMs_ = 0;       // the time the meter is at: a byte's arrival, or later while it was busy sending
    int64_t deadlineMs_ = 0;  // when the current state gives up
    std::string commandLine_; // the command line so far
    std::string dataFrame_;   // the incoming data frame so far
    std::string dataValue_;   // the data lines received so far
    int dataLines_ = 0;
    std::vector<std::string> answer_;
    size_t answerLine_ = 0;

    beacon::testing::SimulatedLine line_; // last: its handler uses everything above
};

// Builds a result line: value, time, date, status (hex) and extra fields.
std::string resultLine(int value, const std::string& time, const std::string& date, unsigned status,
                       const std::vector<std::string>& extras = {});

} // namespace beacon::framedtext::sim
