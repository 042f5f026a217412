#pragma once
// A Glimra Brisa, Lumo or Brisa Plus simulated from the meter's side of the
// infrared cable: a byte-in, byte-out state machine on a pseudo-terminal or
// the in-memory pair. It wakes on 0x14, echoes every command byte, runs a
// command when CR comes, and answers in this order: ACK, then one frame
// (STX, two hex digits of length, payload, two hex digits of the XOR over
// the payload from 0x6E) ended by EOT, then ACK. A download ("a first
// count") sends one frame per result, each ended by ETX while more follow
// and by EOT after the last; the host's ACK asks for the next, and its ACK
// after the last frame is answered with ACK. Frames and checksums are the
// simulator's own code, apart from the driver's, and it misbehaves on
// request. On the pair it records the host's DTR and RTS changes with
// their times.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "testing/SimulatedLine.h"

namespace beacon::brisa::sim {

using Line = beacon::testing::SimulatedLine::Kind;

enum class Model { Brisa, Lumo, BrisaPlus };

struct Faults {
    bool silent = false;        // answers nothing, not even the wake-up
    bool foreign = false;       // a meter of another family: NAK to SOH, TAB ACK to TAB
    bool noEcho = false;        // echoes no command byte
    int echoDelayMs = 0;        // echoes this late
    bool doubledEcho = false;   // echoes every command byte twice
    int replyDelayMs = 0;       // answers a command this long after its CR
    bool noReply = false;       // echoes commands but answers none
    bool badChecksum = false;   // frames carry a wrong checksum
    bool noStx = false;         // frames lack their STX
    bool lowerHex = false;      // checksum digits in lower case
    const char* lengthDigits = nullptr; // these instead of a frame's length digits
    int nakCommands = 0;        // refuses this many commands with NAK
    uint16_t nakStatus = 0;     // the status word a refusal leaves
    int breakAfterFrames = -1;  // a download falls silent after this many frames of one request
    int breaks = 0;             // ... this many times
    bool lineSpeed = false;     // bytes leave at 9600 8N1 (10 bits each)
    int reportedCount = -1;     // answers "`" with this instead of the results held
    size_t padding = 0;         // bytes of padding before every frame
    const char* countText = nullptr; // answers "`" with this text
    int splitMs = 0;            // the second half of everything sent follows this late
    int lateEchoByte = -1;      // the echo of this byte of the first download command ...
    int lateEchoMs = 0;         // ... comes this late, once
};

struct LineChange {
    int64_t atMs;
    bool dtr;
    bool rts;
};

// A result as the meter holds it: its text of 16 (Brisa Plus 18) characters.
std::string resultText(int value, int hour, int minute, int day, int month, int year2, int flag, int flag2 = -1);

class BrisaMeterSimulator {
public:
    explicit BrisaMeterSimulator(Model model, Line line = Line::PseudoTerminal);

    const std::string& devicePath() const { return line_.devicePath(); }
    beacon::testing::SimulatedLine& line() { return line_; }

    void setResults(std::vector<std::string> texts);
    std::vector<std::string> results() const;
    void setUnits(const std::string& units);
    void setDate(const std::string& yymmdd);
    void setFaults(const Faults& faults);
    void setModelNumber(const std::string& number);

    // What the meter saw: the command texts closed by CR, the setting
    // writes (the text after FF and a space), the wake-ups, the power-downs,
    // the downloads asked for ("a first count"), every byte with its time,
    // and on the pair the host's line changes.
    std::vector<std::string> commands() const;
    std::vector<std::string> writes() const;
    int wakeUps() const;
    int powerDowns() const;
    std::vector<std::string> downloads() const;
    std::vector<std::pair<uint8_t, int64_t>> bytes() const;
    std::vector<LineChange> lineChanges() const;
    // Bytes the meter has sent, echoes included.
    size_t bytesSent() const;
    std::string date() const;
    std::string time() const;
    void clearLog();

private:
    void onByte(uint8_t byte, int64_t atMs);
    void run(const std::string& command, int64_t atMs);
    std::string frame(const std::string& payload) const;
    void send(const std::string& bytes, int64_t atMs);
    void sendNextResult(int64_t atMs, const std::string& before);

    Model model_;
    mutable std::mutex mutex_;
    std::string number_;
    std::string units_ = "mg/dl";
    std::string date_ = "040315", time_ = "143000";
    std::vector<std::string> results_;
    Faults faults_;
    uint16_t status_ = 0;
    bool awake_ = false;
    std::string pending_;
    size_t next_ = 0;       // the next result of a download, from 0
    bool downloading_ = false;
    bool finishing_ = false; // the last frame went out; the host's ACK is answered with ACK
    int blockFrames_ = 0;
    std::vector<std::string> commands_, writes_, downloads_;
    int wakeUps_ = 0, powerDowns_ = 0;
    size_t sent_ = 0;
    std::vector<std::pair<uint8_t, int64_t>> bytes_;
    std::vector<LineChange> lineChanges_;
    beacon::testing::SimulatedLine line_;
};

} // namespace beacon::brisa::sim
