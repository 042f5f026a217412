/*
 * Plays the meter's end of a serial line, so that the driver can be tested without a device. Host
 * bytes reach onByte one at a time; it echoes them and gathers a command until CR, when execute
 * answers from the tables the tests have filled. Downloads wait in a queue that host ACKs release
 * frame by frame, and during a language upload the bytes go to receiveLanguageByte instead. One
 * mutex guards the state: the public methods and onByte take it, and the private helpers expect it
 * to be held already.
 */
#include "drivers/serial/VelTSR32/tests/sim/TesseraMeterSimulator.h"

#include <algorithm>
#include <cstdlib>

#include "drivers/serial/VelTSR32/tests/sim/TsrSimUnlock.h"

namespace beacon::tessera::sim {

namespace {

constexpr char kStx = 0x02, kEtx = 0x03, kEot = 0x04, kAck = 0x06, kVt = 0x0B, kFf = 0x0C, kCr = 0x0D, kSo = 0x0E,
               kNak = 0x15, kGs = 0x1D, kSoh = 0x01;

// Equal to Acked("", true). The braces matter: they list two characters, while parentheses would
// mean a count and a character.
const std::string kAckAck{kAck, kAck};

// ACK, then the body, then a closing ACK when asked.
std::string Acked(const std::string& body, bool closing)
{
    std::string bytes(1, kAck);
    bytes.append(body);
    if (closing)
        bytes.push_back(kAck);
    return bytes;
}

} // namespace

// line_ is declared last in the class, so every other member is initialised before its callback
// can run. The lock holds onByte off while the items are filled in; item 3 is also what the unlock
// password is computed from.
TesseraMeterSimulator::TesseraMeterSimulator(Line line)
    : line_(line, [this](uint8_t byte, int64_t atMs) { onByte(byte, atMs); })
{
    std::lock_guard lock(mutex_);
    config_ = {{3, "TS0012345"}, {4, "210"}, {8, "0"}};
    setSpeed(9600);
}

// Call with mutex_ held. Without a memory end only speed_ changes.
void TesseraMeterSimulator::setSpeed(int32_t baud)
{
    speed_ = baud;
    // The pair's end runs at the meter's speed, 8N2, so that a modelled
    // wire garbles what the two ends send at different speeds.
    if (platform::serial::MemoryLink* end = line_.memoryEnd()) {
        platform::serial::LineSettings settings;
        settings.baud = static_cast<uint32_t>(baud);
        settings.stopBits = platform::serial::StopBits::Two;
        end->apply(settings);
    }
}

void TesseraMeterSimulator::setConfig(int item, const std::string& value)
{
    std::lock_guard lock(mutex_);
    config_[item] = value;
}

// The code is what follows the "S" of a read command: a value set under "D,3" answers "SD,3".
void TesseraMeterSimulator::setSetup(const std::string& code, const std::string& value)
{
    std::lock_guard lock(mutex_);
    setup_[code] = value;
}

// An item never set and one set to an empty text both give an empty string.
std::string TesseraMeterSimulator::setup(const std::string& code) const
{
    std::lock_guard lock(mutex_);
    const auto it = setup_.find(code);
    return it == setup_.end() ? std::string() : it->second;
}

// Configuration item 8 is the record count, so it changes under the same lock as the records.
void TesseraMeterSimulator::setRecords(const std::vector<std::array<uint8_t, 8>>& newestFirst)
{
    std::lock_guard lock(mutex_);
    records_ = newestFirst;
    config_[8] = std::to_string(records_.size());
}

size_t TesseraMeterSimulator::recordCount() const
{
    std::lock_guard lock(mutex_);
    return records_.size();
}

void TesseraMeterSimulator::setProfile(int profile, const std::vector<std::string>& segments)
{
    std::lock_guard lock(mutex_);
    profiles_[profile] = segments;
}

void TesseraMeterSimulator::setFaults(const Faults& faults)
{
    // Bytes already on the line meet the faults they were sent under.
    line_.settle();
    // Locked only now, because onByte takes this same mutex, which is not recursive, for the bytes
    // being settled.
    std::lock_guard lock(mutex_);
    faults_ = faults;
}

std::vector<std::string> TesseraMeterSimulator::commands() const
{
    std::lock_guard lock(mutex_);
    return commands_;
}

bool TesseraMeterSimulator::unlocked() const
{
    std::lock_guard lock(mutex_);
    return unlocked_;
}

bool TesseraMeterSimulator::keysLocked() const
{
    std::lock_guard lock(mutex_);
    return keysLocked_;
}

int32_t TesseraMeterSimulator::speed() const
{
    std::lock_guard lock(mutex_);
    return speed_;
}

size_t TesseraMeterSimulator::bytesOnLine() const
{
    std::lock_guard lock(mutex_);
    return bytesOnLine_;
}

std::vector<int64_t> TesseraMeterSimulator::arrivals() const
{
    std::lock_guard lock(mutex_);
    return arrivals_;
}

std::map<int, std::string> TesseraMeterSimulator::languageTexts() const
{
    std::lock_guard lock(mutex_);
    return languageTexts_;
}

std::vector<std::string> TesseraMeterSimulator::languageFrames() const
{
    std::lock_guard lock(mutex_);
    return languageFrames_;
}

// A language upload: frames taken by their LEN, each answered by ACK, the
// text kept once its EOT frame is in. Any byte but STX where a frame should
// start ends the upload unfinished and is a command byte again.
bool TesseraMeterSimulator::receiveLanguageByte(char c, int64_t atMs)
{
    if (uploadFrame_.empty() && c != kStx) {
        uploading_ = false;
        return false;
    }
    uploadFrame_ += c;
    // A whole frame is LEN + 4 bytes: STX, LEN, the data, the check byte and the end mark. A LEN
    // of 45 thus waits for 49 bytes, and an ETX or CR within the data ends nothing.
    if (uploadFrame_.size() < 2 || uploadFrame_.size() < static_cast<uint8_t>(uploadFrame_[1]) + 4u)
        return true;
    const std::string received = std::move(uploadFrame_);
    // An empty uploadFrame_ means that a frame is due to start, and a moved-from string is not
    // sure to be empty.
    uploadFrame_.clear();
    languageFrames_.push_back(received);
    const std::string data = received.substr(2, received.size() - 4);
    // The check byte is 0x6E XORed with each data byte, as in frame(): the single byte 0x41 gives
    // 0x2F, and an empty frame gives 0x6E itself.
    char check = 0x6E;
    for (const char d : data)
        check = static_cast<char>(check ^ d);
    const char end = received.back();
    // The frame is already in languageFrames_, so size() - 1 is its index from 0, counted across
    // all uploads. The default of -1 never matches.
    if (check != received[received.size() - 2] || (end != kEtx && end != kEot) ||
        faults_.refuseUploadFrame == static_cast<int>(languageFrames_.size()) - 1) {
        uploading_ = false;
        refuse(0x00A1, atMs);
        return true;
    }
    uploadText_ += data;
    if (end == kEot) {
        languageTexts_[uploadSequence_] = uploadText_;
        uploading_ = false;
    }
    reply(std::string(1, kAck), atMs);
    return true;
}

void TesseraMeterSimulator::reply(const std::string& bytes, int64_t atMs)
{
    bytesOnLine_ += bytes.size();
    if (faults_.byteGapMs <= 0) {
        line_.send(bytes, atMs);
        return;
    }
    // With a gap of 10 ms, a three-byte reply due at 100 goes out at 100, 110 and 120.
    for (size_t i = 0; i < bytes.size(); ++i)
        line_.send(bytes.substr(i, 1), atMs + static_cast<int64_t>(i) * faults_.byteGapMs);
}

std::string TesseraMeterSimulator::frame(const std::string& data, bool last) const
{
    char check = 0x6E;
    for (const char c : data)
        check = static_cast<char>(check ^ c);
    if (faults_.badCheckByte)
        check = static_cast<char>(check + 1);
    std::string f;
    if (!faults_.noStx)
        f += kStx;
    // LEN is one byte, so the data must not exceed 255 bytes. A negative delta works through
    // unsigned wrap-around: 8 bytes with a delta of -1 send a LEN of 7.
    f += static_cast<char>(data.size() + static_cast<size_t>(faults_.lenDelta));
    f += data;
    f += check;
    f += last ? kEot : kEtx;
    return f;
}

// The status word stays until the next command other than VT, so the host can ask why it was
// refused.
void TesseraMeterSimulator::refuse(uint16_t status, int64_t atMs)
{
    status_ = status;
    reply(std::string(1, kNak), atMs);
}

void TesseraMeterSimulator::onByte(uint8_t byte, int64_t atMs)
{
    std::lock_guard lock(mutex_);
    ++bytesOnLine_;
    arrivals_.push_back(atMs);
    const char c = static_cast<char>(byte);
    // Checked at the FF that opens a write, before its echo: with a limit of 2, two writes are
    // handled and the third gets not even an echo. The silence then lasts until setFaults replaces
    // the faults.
    if (pending_.empty() && c == kFf && faults_.silentAfterWrites >= 0 && writes_ >= faults_.silentAfterWrites)
        faults_.silent = true;
    if (pending_.empty() && c == kFf && faults_.silentAfterItemWrites >= 0 &&
        itemWrites_ >= faults_.silentAfterItemWrites)
        faults_.silent = true;
    if (faults_.silent)
        return;
    // This comes before the ACK and CR handling because a frame may contain both bytes. A byte it
    // turns down goes on below as the start of a command.
    if (uploading_ && receiveLanguageByte(c, atMs))
        return;
    if (pending_.empty() && c == kAck && (downloading_ || finalAckDue_)) {
        if (faults_.silentAfterFrames >= 0 && framesSent_ >= faults_.silentAfterFrames)
            return;
        // For three records, execute sends the first frame, two ACKs release the second and third,
        // and the third ACK gets the closing ACK.
        if (!outgoing_.empty()) {
            reply(outgoing_.front(), atMs);
            outgoing_.erase(outgoing_.begin());
            ++framesSent_;
            downloading_ = !outgoing_.empty();
            return;
        }
        downloading_ = false;
        if (finalAckDue_)
            reply(std::string(1, kAck), atMs);
        finalAckDue_ = false;
        return;
    }
    if (c == kSoh)
        pending_.clear(); // the wake-up byte starts every command afresh
    // The CR is not echoed; the command's answer takes its place.
    if (c == kCr) {
        execute(atMs + faults_.replyDelayMs);
        pending_.clear();
        return;
    }
    pending_ += c;
    if (!faults_.noEcho)
        reply(std::string(1, c), atMs);
}

void TesseraMeterSimulator::execute(int64_t atMs)
{
    const std::string cmd = pending_;
    // Recorded before any fault or refusal, so commands() also holds commands that were refused or
    // left unanswered, and bare CRs as empty strings.
    commands_.push_back(cmd);
    downloading_ = finalAckDue_ = false;
    outgoing_.clear();
    if (cmd.empty() && faults_.silentPolls > 0) {
        --faults_.silentPolls;
        return;
    }
    if (!cmd.empty() && cmd[0] == kFf)
        ++writes_;
    if (cmd.size() > 1 && cmd[0] == kFf && cmd[1] == faults_.silentItem)
        ++itemWrites_;
    // Answered ahead of the power-on and NAK refusals and without resetting status_, so the reason
    // for the last refusal can be read even before the first ordinary command.
    if (cmd == std::string(1, kVt)) {
        const std::string status{static_cast<char>(status_ >> 8), static_cast<char>(status_ & 0xFF)};
        reply(Acked(frame(status, true), true), atMs);
        return;
    }
    if (poweredOn_) {
        poweredOn_ = false;
        refuse(faults_.firstStatus, atMs);
        return;
    }
    if (faults_.nakCommands > 0 && !cmd.empty()) {
        --faults_.nakCommands;
        refuse(faults_.nakStatus, atMs);
        return;
    }
    // Reset before the dispatch, so that a refusal in one of the branches below can still set its
    // own status.
    status_ = 0x00FF;
    if (cmd.empty() || cmd == std::string(1, kSoh) || cmd == std::string(1, kGs)) {
        reply(kAckAck, atMs);
    } else if (cmd[0] == 'C') {
        const auto it = config_.find(std::atoi(cmd.c_str() + 1));
        if (it == config_.end())
            return refuse(0x00C1, atMs);
        reply(Acked(frame(it->second, true), true), atMs);
    } else if (cmd.rfind("SE,", 0) == 0 || cmd[0] == 'S') {
        const auto it = setup_.find(cmd.substr(1));
        if (it == setup_.end())
            return refuse(0x00C1, atMs);
        reply(Acked(frame(it->second, true), true), atMs);
    } else if (cmd[0] == kFf) {
        if (!unlocked_)
            return refuse(0x00C0, atMs);
        writeItem(cmd.substr(1), atMs);
    } else if (cmd == "B5" || cmd == "B3") {
        // The reply goes first, so it leaves at the old speed and the host can read it before
        // switching.
        reply(kAckAck, atMs);
        if (!faults_.ignoresSpeedSwitch || cmd == "B3")
            setSpeed(cmd == "B5" ? 19200 : 9600);
    } else if (cmd[0] == kSo) {
        if (!unlocked_)
            return refuse(0x00C0, atMs);
        keysLocked_ = cmd == std::string(1, kSo) + "1";
        reply(kAckAck, atMs);
    } else if (cmd == "R") {
        if (!unlocked_)
            return refuse(0x00C0, atMs);
        records_.clear();
        config_[8] = std::to_string(records_.size());
        reply(kAckAck, atMs);
    } else if (cmd == kSimConfirm) {
        if (!passwordSeen_)
            return refuse(0x00D0, atMs);
        unlocked_ = true;
        reply(kAckAck, atMs);
    } else if (cmd.size() == 2 && cmd[0] == kSimPasswordCode) {
        // A wrong password byte also withdraws an earlier right one, so the confirm command works
        // only after the latest attempt matched.
        passwordSeen_ = static_cast<uint8_t>(cmd[1]) == SimPassword(config_[3]);
        if (!passwordSeen_)
            return refuse(0x00D0, atMs);
        reply(kAckAck, atMs);
    } else if (cmd[0] == '=') {
        const size_t asked = static_cast<size_t>(std::atoi(cmd.c_str() + 1));
        // Asking for 5 of 3 records sends 3; asking for 0 is refused as no data.
        const size_t n = faults_.ignoresCount ? records_.size() : std::min(records_.size(), asked);
        if (n == 0)
            return refuse(0x00D1, atMs);
        for (size_t i = 0; i < n; ++i)
            outgoing_.push_back(frame(std::string(records_[i].begin(), records_[i].end()), i + 1 == n));
        framesSent_ = 1;
        reply(Acked(outgoing_.front(), false), atMs);
        outgoing_.erase(outgoing_.begin());
        downloading_ = !outgoing_.empty();
        // Set even when a single frame was the whole download, so the host's ACK for the last
        // frame is still answered.
        finalAckDue_ = true;
    } else if (cmd[0] == '@') {
        if (!unlocked_)
            return refuse(0x00C0, atMs);
        uploading_ = true;
        uploadSequence_ = std::atoi(cmd.c_str() + 1);
        uploadText_.clear();
        uploadFrame_.clear();
        reply(std::string(1, kAck), atMs);
    } else if (cmd[0] == 'A') {
        const auto it = profiles_.find(std::atoi(cmd.c_str() + 1));
        if (it == profiles_.end())
            return refuse(0x00C1, atMs);
        if (it->second.empty())
            return refuse(0x00D1, atMs); // no data records

        const auto& segments = it->second;
        for (size_t i = 0; i < segments.size(); ++i)
            outgoing_.push_back(frame(segments[i], i + 1 == segments.size()));
        reply(Acked(outgoing_.front(), false), atMs);
        outgoing_.erase(outgoing_.begin());
        downloading_ = !outgoing_.empty();
    } else {
        refuse(0x00FE, atMs);
    }
}

// The slotted items, kept per slot as "<item>,<slot>" with TAB between the
// fields, as the meter answers them: event names ("D"), text messages ("M")
// and the time blocks with their diary defaults ("E"). Every other item is
// kept by its code as written.
void TesseraMeterSimulator::writeItem(const std::string& write, int64_t atMs)
{
    // "D,3,1,Before Meal,Vor Mahlzeit" is kept under "D,3" as "1", "Before Meal" and "Vor
    // Mahlzeit" with TABs between. Every comma after the slot becomes a TAB, so a comma inside a
    // name would split it.
    static const std::map<std::string, int> kSlots{{"D", 16}, {"M", 10}, {"E", 8}};
    const size_t comma = write.find(',');
    if (comma == std::string::npos)
        return refuse(0x00B0, atMs);
    const auto slotted = kSlots.find(write.substr(0, comma));
    // An item without slots keeps everything after its first comma: "7,1" stores "1" under "7".
    if (slotted == kSlots.end()) {
        setup_[write.substr(0, comma)] = write.substr(comma + 1);
        return reply(kAckAck, atMs);
    }
    const size_t valueAt = write.find(',', comma + 1);
    if (valueAt == std::string::npos)
        return refuse(0x00B0, atMs);
    const int slot = std::atoi(write.c_str() + comma + 1);
    if (slot < 1 || slot > slotted->second)
        return refuse(0x00C1, atMs);
    std::string fields = write.substr(valueAt + 1);
    std::replace(fields.begin(), fields.end(), ',', '\t');
    setup_[slotted->first + "," + std::to_string(slot)] = fields;
    reply(kAckAck, atMs);
}

} // namespace beacon::tessera::sim
