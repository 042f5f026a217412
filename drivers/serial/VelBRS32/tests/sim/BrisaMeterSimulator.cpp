/*
 * Plays the meter's end of the line. Bytes from the host enter through onByte, which logs them,
 * echoes them and gathers them until CR, when run carries out the command and sends the reply.
 * Stored results leave one frame at a time, each further one released by the host's ACK. The meter
 * ignores commands until 0x14 wakes it, and again after a power-down. Tests script it through the
 * setters and the faults and read back its logs, and mutex_ guards the state that both sides
 * share.
 */
#include "drivers/serial/VelBRS32/tests/sim/BrisaMeterSimulator.h"

#include <charconv>
#include <cstdio>

#include "platform/serial/MemoryLink.h"

namespace beacon::brisa::sim {
namespace {

constexpr char SOH = 0x01, STX = 0x02, ETX = 0x03, EOT = 0x04, ACK = 0x06, TAB = 0x09, VT = 0x0B, FF = 0x0C, CR = 0x0D,
               DC4 = 0x14, NAK = 0x15, GS = 0x1D;

// Keeps the low byte alone, so a caller can pass a wider value and pick its high byte by shifting.
// The buffer holds two digits and the closing null.
std::string hex2(unsigned value, bool lower)
{
    char text[3];
    std::snprintf(text, sizeof text, lower ? "%02x" : "%02X", value & 0xFFu);
    return text;
}

// Pads with zeros on the left: 7 in width 2 gives "07". The min keeps the unsigned subtraction
// from wrapping when the number is wider than the field, in which case it comes out at full
// length.
std::string digits(int value, int width)
{
    std::string text = std::to_string(value);
    return std::string(static_cast<size_t>(width) - std::min<size_t>(text.size(), static_cast<size_t>(width)), '0') + text;
}

} // namespace

// Joins fixed-width fields without separators: value 100 at 10:04 on 15 March 26 with flag 0 gives
// "0100100415032600". A negative flag2 is left out, which makes 16 characters; otherwise there are
// 18.
std::string resultText(int value, int hour, int minute, int day, int month, int year2, int flag, int flag2)
{
    std::string text = digits(value, 4) + digits(hour, 2) + digits(minute, 2) + digits(day, 2) + digits(month, 2) +
                       digits(year2, 2) + hex2(static_cast<unsigned>(flag), false);
    if (flag2 >= 0) text += hex2(static_cast<unsigned>(flag2), false);
    return text;
}

BrisaMeterSimulator::BrisaMeterSimulator(Model model, Line line)
    : model_(model), number_(model == Model::Brisa ? "0900" : model == Model::Lumo ? "2100" : "0910"),
      line_(line, [this](uint8_t byte, int64_t atMs) { onByte(byte, atMs); })
{
    // Without an in-memory end there is no modem-line callback, and lineChanges_ stays empty.
    if (auto* end = line_.memoryEnd()) {
        end->onPeerLines([this](platform::serial::MemoryLink& far) {
            std::lock_guard lock(mutex_);
            lineChanges_.push_back({line_.nowMs(), far.peerDtr(), far.peerRts()});
        });
    }
}

void BrisaMeterSimulator::setResults(std::vector<std::string> texts)
{
    std::lock_guard lock(mutex_);
    results_ = std::move(texts);
}

std::vector<std::string> BrisaMeterSimulator::results() const
{
    std::lock_guard lock(mutex_);
    return results_;
}

void BrisaMeterSimulator::setUnits(const std::string& units)
{
    std::lock_guard lock(mutex_);
    units_ = units;
}

void BrisaMeterSimulator::setDate(const std::string& yymmdd)
{
    std::lock_guard lock(mutex_);
    date_ = yymmdd;
}

void BrisaMeterSimulator::setFaults(const Faults& faults)
{
    // Bytes already on the line meet the faults they were sent under.
    line_.settle();
    // Locked after settle and not before, because onByte needs the same mutex to handle the bytes
    // still on the line.
    std::lock_guard lock(mutex_);
    faults_ = faults;
}

void BrisaMeterSimulator::setModelNumber(const std::string& number)
{
    std::lock_guard lock(mutex_);
    number_ = number;
}

// Like the other getters, returns a copy made under the lock, so a test can walk it while the
// meter goes on logging.
std::vector<std::string> BrisaMeterSimulator::commands() const
{
    std::lock_guard lock(mutex_);
    return commands_;
}

std::vector<std::string> BrisaMeterSimulator::writes() const
{
    std::lock_guard lock(mutex_);
    return writes_;
}

int BrisaMeterSimulator::wakeUps() const
{
    std::lock_guard lock(mutex_);
    return wakeUps_;
}

int BrisaMeterSimulator::powerDowns() const
{
    std::lock_guard lock(mutex_);
    return powerDowns_;
}

std::vector<std::string> BrisaMeterSimulator::downloads() const
{
    std::lock_guard lock(mutex_);
    return downloads_;
}

std::vector<std::pair<uint8_t, int64_t>> BrisaMeterSimulator::bytes() const
{
    std::lock_guard lock(mutex_);
    return bytes_;
}

std::vector<LineChange> BrisaMeterSimulator::lineChanges() const
{
    std::lock_guard lock(mutex_);
    return lineChanges_;
}

size_t BrisaMeterSimulator::bytesSent() const
{
    std::lock_guard lock(mutex_);
    return sent_;
}

std::string BrisaMeterSimulator::date() const
{
    std::lock_guard lock(mutex_);
    return date_;
}

std::string BrisaMeterSimulator::time() const
{
    std::lock_guard lock(mutex_);
    return time_;
}

// Empties the logs and the two counters. The total behind bytesSent, the stored results, the
// faults and any half-received command are kept.
void BrisaMeterSimulator::clearLog()
{
    std::lock_guard lock(mutex_);
    commands_.clear();
    writes_.clear();
    downloads_.clear();
    bytes_.clear();
    lineChanges_.clear();
    wakeUps_ = powerDowns_ = 0;
}

// Builds STX, two hex digits of payload length, the payload, and a checksum that XORs the payload
// characters into 0x6E; the length is not part of the sum. For "143000" the characters XOR to
// 0x06, so the frame carries "06", the text and "68". The caller must hold mutex_.
std::string BrisaMeterSimulator::frame(const std::string& payload) const
{
    unsigned sum = 0x6E;
    for (const char c : payload) sum ^= static_cast<uint8_t>(c);
    if (faults_.badChecksum) sum ^= 0x01;
    const std::string length = !faults_.lengthDigits ? hex2(static_cast<unsigned>(payload.size()), false)
                                                            : faults_.lengthDigits;
    // The padding goes ahead of STX, so the host has to read through it before the frame starts.
    return std::string(faults_.padding, ' ') + (faults_.noStx ? "" : std::string(1, STX)) + length + payload +
           hex2(sum, faults_.lowerHex);
}

void BrisaMeterSimulator::send(const std::string& bytes, int64_t atMs)
{
    sent_ += bytes.size();
    // A split takes precedence over line speed, as this branch returns first. An odd length puts
    // the extra byte in the second half: 7 bytes go as 3 and 4.
    if (faults_.splitMs > 0 && bytes.size() > 1) {
        const size_t half = bytes.size() / 2;
        line_.send(bytes.substr(0, half), atMs);
        line_.send(bytes.substr(half), atMs + faults_.splitMs);
        return;
    }
    if (!faults_.lineSpeed) {
        line_.send(bytes, atMs);
        return;
    }
    // Ten bits a byte at 9600 baud: start, eight data bits, one stop bit.
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Rounds up to whole milliseconds, so no byte arrives before its last bit: the first ends
        // at 1.04 ms and is delivered at 2, the tenth at 10.42 ms and is delivered at 11.
        line_.send(bytes.substr(i, 1), atMs + static_cast<int64_t>((i + 1) * 10 * 1000 + 9599) / 9600);
    }
}

void BrisaMeterSimulator::onByte(uint8_t byte, int64_t atMs)
{
    std::lock_guard lock(mutex_);
    // Logged ahead of the checks below, so that tests can count what a silent or sleeping meter
    // was sent.
    bytes_.emplace_back(byte, atMs);
    if (faults_.silent) return;
    const char c = static_cast<char>(byte);
    // The wake-up and the probe's bytes are never part of a command.
    if (c == DC4) {
        ++wakeUps_;
        awake_ = true;
        // A wake-up throws away a half-received command, which would otherwise be joined to the
        // next one.
        pending_.clear();
        ++sent_;
        line_.send(std::string(1, DC4), atMs);
        return;
    }
    if (c == SOH || c == TAB) {
        // A Brisa meter leaves the probe unanswered; a reply to SOH or TAB marks a meter of
        // another family.
        if (faults_.foreign && c == SOH) line_.send(std::string(1, NAK), atMs);
        if (faults_.foreign && c == TAB) line_.send(std::string{TAB, ACK}, atMs);
        return;
    }
    if (!awake_) return;
    // With no command begun, ACK asks for the next step of a download: another frame, or the
    // closing ACK after the last one. Inside a command it is gathered like any other byte.
    if (c == ACK && pending_.empty()) {
        if (finishing_) {
            finishing_ = false;
            send(std::string(1, ACK), atMs);
        } else if (downloading_) {
            // Swallows the ACK and drops the download, so later ACKs get no answer either until a
            // new "a" command. With a limit of 40, the ACK for the fortieth frame is the one that
            // meets silence.
            if (faults_.breaks > 0 && faults_.breakAfterFrames >= 0 && blockFrames_ >= faults_.breakAfterFrames) {
                --faults_.breaks;
                downloading_ = false;
                return;
            }
            sendNextResult(atMs, "");
        }
        return;
    }
    if (c == CR) {
        const std::string command = pending_;
        pending_.clear();
        commands_.push_back(command);
        // CR gets no echo; the reply is its answer. Under noReply the command is still logged and
        // cleared, so the next attempt starts clean.
        if (!faults_.noReply) run(command, atMs + faults_.replyDelayMs);
        return;
    }
    pending_ += c;
    if (faults_.noEcho) return;
    int64_t late = faults_.echoDelayMs;
    // Matches once, when the gathered "a" command reaches the chosen position, and then disarms
    // itself so that the resent command is echoed normally.
    if (faults_.lateEchoByte >= 0 && pending_[0] == 'a' && pending_.size() == size_t(faults_.lateEchoByte) + 1) {
        late += faults_.lateEchoMs;
        faults_.lateEchoByte = -1;
    }
    const std::string echo(faults_.doubledEcho ? 2 : 1, c);
    sent_ += echo.size();
    line_.send(echo, atMs + late);
}

// Sends one stored text, closed by ETX if more follow and by EOT if it is the last. Needs next_
// inside results_, which run checks before the first call; after the last frame downloading_ is
// cleared, so a further ACK cannot run past the end.
void BrisaMeterSimulator::sendNextResult(int64_t atMs, const std::string& before)
{
    const bool last = next_ + 1 >= results_.size();
    send(before + frame(results_[next_]) + (last ? EOT : ETX), atMs);
    ++next_;
    ++blockFrames_;
    if (last) {
        downloading_ = false;
        finishing_ = true;
    }
}

void BrisaMeterSimulator::run(const std::string& command, int64_t atMs)
{
    // Any new command abandons a download in progress, including the closing ACK still owed for
    // it.
    downloading_ = finishing_ = false;
    const auto answer = [&](const std::string& payload) { send(ACK + frame(payload) + EOT + ACK, atMs); };
    const auto done = [&] { send(std::string{ACK, ACK}, atMs); };
    if (command == std::string(1, VT)) {
        // Sends the high byte first, so 0x00FE becomes "00FE". Reading the status also resets it
        // to 0. This stands before the refusal fault so that the host can learn why its command
        // was refused.
        const std::string word = hex2(status_ >> 8, false) + hex2(status_, false);
        status_ = 0;
        answer(word);
        return;
    }
    if (faults_.nakCommands > 0) {
        --faults_.nakCommands;
        status_ = faults_.nakStatus;
        send(std::string(1, NAK), atMs);
        return;
    }
    // The empty first entry lets the digit of "C 1" to "C 4" serve directly as the index.
    const char* configs[] = {"", "V1.07", "H2", "BR1234567", number_.c_str()};
    const bool plus = model_ == Model::BrisaPlus;
    if (command.size() == 3 && command[0] == 'C' && command[1] == ' ' && command[2] >= '1' && command[2] <= '4') {
        answer(configs[command[2] - '0']);
    } else if (command == "S 1") {
        answer(date_);
    } else if (command == "S 2") {
        answer(time_);
    } else if (command == "S 3") {
        // Ten characters are the form feed, " 1 " and six of date. A plain Brisa fails the model
        // test and falls through to the refusal at the end.
        answer(units_);
    } else if (command.size() == 10 && command.substr(0, 4) == std::string(1, FF) + " 1 " &&
               (plus || model_ == Model::Lumo)) {
        writes_.push_back(command.substr(2));
        date_ = command.substr(4);
        done();
    } else if (command.size() == 10 && command.substr(0, 4) == std::string(1, FF) + " 2 " &&
               (plus || model_ == Model::Lumo)) {
        writes_.push_back(command.substr(2));
        time_ = command.substr(4);
        done();
    } else if (command == "`") {
        if (faults_.countText)
            answer(faults_.countText);
        else
            answer(std::to_string(faults_.reportedCount >= 0 ? static_cast<size_t>(faults_.reportedCount)
                                                             : results_.size()));
    } else if (command.rfind("a ", 0) == 0) {
        // Logged before it is checked, so refused requests appear in downloads() as well.
        downloads_.push_back(command);
        // A garbled first number is refused like any command the meter cannot read.
        size_t first = 0;
        const char* begin = command.data() + 2;
        const auto [end, ec] = std::from_chars(begin, command.data() + command.size(), first);
        // The number must be followed by a blank or the end of the command: "1a" parses as 1 but
        // stops at the 'a' and is refused. At the end, *end reads the string's closing null.
        if (ec != std::errc() || (*end != ' ' && end != command.data() + command.size())) {
            status_ = 0x00FE;
            send(std::string(1, NAK), atMs);
            return;
        }
        // Record numbers start at 1, and an empty store refuses them all. The second number of the
        // command is not read: frames run on to the end of the store, which is how a test can send
        // more than the reported count.
        if (first < 1 || first > results_.size()) {
            status_ = 0x00FD;
            send(std::string(1, NAK), atMs);
            return;
        }
        next_ = first - 1;
        // Set before the first frame goes out, because sendNextResult clears it again when that
        // frame is also the last.
        downloading_ = true;
        blockFrames_ = 0;
        sendNextResult(atMs, std::string(1, ACK));
    } else if (command == "Y" && (plus || model_ == Model::Lumo)) {
        results_.clear();
        done();
    } else if (command == std::string(1, GS)) {
        ++powerDowns_;
        // The command is still acknowledged, but from here on bytes are ignored until the next
        // 0x14.
        awake_ = false;
        done();
    } else {
        // Kept for the host's next status read, which turns the bare NAK into a reason.
        status_ = 0x00FE;
        send(std::string(1, NAK), atMs);
    }
}

} // namespace beacon::brisa::sim
