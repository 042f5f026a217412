#pragma once
// A Glimra Tessera simulated from the meter's side of the line: echoes each
// command byte, answers the closing CR with ACK or NAK, serves
// configuration and set-up items, its record memory (encoded apart from the
// driver's decoder) one frame per host ACK, basal profiles, the status
// register, the speed switch, and takes only the simulator's own unlock.
// Driven by a pseudo-terminal's thread or by the in-memory pair's callback;
// it misbehaves on request.

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "testing/SimulatedLine.h"

namespace beacon::tessera::sim {

using Line = beacon::testing::SimulatedLine::Kind;

struct Faults {
    bool silent = false;          // answers nothing
    bool noEcho = false;          // echoes no command byte
    int nakCommands = 0;          // refuses this many commands with NAK
    uint16_t nakStatus = 0x00C1;  // the status word a refusal leaves
    bool badCheckByte = false;    // frames go with the check byte off by one
    bool noStx = false;           // frames go without their STX
    int silentAfterFrames = -1;   // falls silent after this many download frames
    int replyDelayMs = 0;         // waits this long before every CR's answer
    uint16_t firstStatus = 0x00FF; // the status of the refusal that answers the first command after power-on
    int refuseUploadFrame = -1;   // refuses this language frame (0 the first of the connection) with NAK
    int byteGapMs = 0;            // sends a reply's bytes this far apart, one by one
    int lenDelta = 0;             // frames go with their LEN off by this much
    int silentPolls = 0;          // leaves this many bare CRs (the host's ready polls) unanswered
    bool ignoresCount = false;    // a download sends every record held, whatever count was asked
    int silentAfterWrites = -1;   // falls silent at the write command after this many
    bool ignoresSpeedSwitch = false; // acknowledges "B5" and stays at 9600 baud
    char silentItem = 0;          // with silentAfterItemWrites: the set-up item counted
    int silentAfterItemWrites = -1; // falls silent at the write command after this many writes of silentItem
};

class TesseraMeterSimulator {
public:
    explicit TesseraMeterSimulator(Line line = Line::Memory);

    const std::string& devicePath() const { return line_.devicePath(); }
    beacon::testing::SimulatedLine& line() { return line_; }

    void setConfig(int item, const std::string& value);
    void setSetup(const std::string& code, const std::string& value);
    std::string setup(const std::string& code) const;
    // The stored records, newest first, as the meter sends them.
    void setRecords(const std::vector<std::array<uint8_t, 8>>& newestFirst);
    size_t recordCount() const;
    void setProfile(int profile, const std::vector<std::string>& segments);
    void setFaults(const Faults& faults);

    // What the meter saw: each executed command (without its CR) in order.
    std::vector<std::string> commands() const;
    bool unlocked() const;
    bool keysLocked() const;
    int32_t speed() const;
    // Bytes that crossed the line either way.
    size_t bytesOnLine() const;
    // Language texts whose upload ended with an accepted EOT frame, by their
    // "@" sequence number; and every language frame received, as sent.
    std::map<int, std::string> languageTexts() const;
    std::vector<std::string> languageFrames() const;
    // When each byte from the host arrived, in order, on the line's clock.
    std::vector<int64_t> arrivals() const;

private:
    void onByte(uint8_t byte, int64_t atMs);
    void execute(int64_t atMs);
    void reply(const std::string& bytes, int64_t atMs);
    std::string frame(const std::string& data, bool last) const;
    void refuse(uint16_t status, int64_t atMs);
    bool receiveLanguageByte(char c, int64_t atMs);
    void writeItem(const std::string& write, int64_t atMs);
    void setSpeed(int32_t baud);

    mutable std::mutex mutex_;
    Faults faults_;
    std::map<int, std::string> config_;
    std::map<std::string, std::string> setup_;
    std::vector<std::array<uint8_t, 8>> records_;
    std::map<int, std::vector<std::string>> profiles_;
    std::string pending_;
    std::vector<std::string> commands_;
    std::vector<std::string> outgoing_; // frames still to send, one per host ACK
    bool poweredOn_ = true; // the first command is refused: initial communication
    bool downloading_ = false;
    bool finalAckDue_ = false;
    int framesSent_ = 0;
    uint16_t status_ = 0x00FF;
    bool passwordSeen_ = false;
    bool unlocked_ = false;
    bool keysLocked_ = false;
    int32_t speed_ = 9600;
    int writes_ = 0;
    int itemWrites_ = 0; // writes of faults_.silentItem
    std::vector<int64_t> arrivals_;
    size_t bytesOnLine_ = 0;
    bool uploading_ = false; // after "@" n: frames, not commands
    int uploadSequence_ = 0;
    std::string uploadText_;
    std::string uploadFrame_;
    std::map<int, std::string> languageTexts_;
    std::vector<std::string> languageFrames_;
    beacon::testing::SimulatedLine line_;
};

} // namespace beacon::tessera::sim
