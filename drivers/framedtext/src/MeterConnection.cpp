/*
 * Talks to a meter over a serial port, from opening it to fetching the stored results. connect
 * sets up the line, wakes the meter and reads its status and model; after that each item, write
 * and download goes through exchange. exchange sends a command with sendCommandOnce, wakes the
 * meter and reads its status after a failed attempt, and leaves framed answers to receive. Inner
 * steps throw KOVUException, which connect and exchange turn into a recorded error and false. The
 * port, frameCount_ and the status flag are shared, so commands have to run one after the other.
 */
#include "drivers/framedtext/MeterConnection.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <thread>

#include "drivers/framedtext/FrameCodec.h"
#include "drivers/framedtext/KOVUException.h"
#include "drivers/framedtext/PortReads.h"

namespace beacon::framedtext {
namespace {

constexpr uint8_t kStatusCommand = 0x0B;
constexpr uint8_t kSetupCommand = 0x0C;
constexpr uint8_t kSignOff = 0x1D;
constexpr uint8_t kAdapterSwitch = 0x13;
constexpr uint32_t kCommandPauseMs = 20;
constexpr uint32_t kRetryPauseMs = 100;
constexpr uint32_t kDataAckTimeoutMs = 5000;
// A received frame may come again after a NAK this often before the answer
// counts as failed, as an outgoing frame may be repeated.
constexpr int kMaxFrameRepeats = 2;

// Clears the status-check flag however the check ends.
class StatusCheckGuard {
public:
    explicit StatusCheckGuard(bool& flag) : flag_(flag) { flag_ = true; }
    // If an exception left the flag set, the next failed attempt would take itself for a nested
    // status check and give up.
    ~StatusCheckGuard() { flag_ = false; }

private:
    bool& flag_;
};

} // namespace

MeterConnection::MeterConnection(const FramedVariant& variant, LastError& error, drivers::ReferenceDate reference,
                                 drivers::Timing timing)
    : variant_(variant), error_(error), reference_(reference), timing_(timing)
{}

MeterConnection::~MeterConnection() = default;

void MeterConnection::sleep(uint32_t ms)
{
    const uint32_t scaled = timing_.pause(ms);
    if (!scaled) return;
    // An open port pauses on its own clock, which for an in-memory line is virtual.
    if (port_) {
        port_->sleepMs(scaled);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(scaled));
    }
}

bool MeterConnection::sendByte(uint8_t byte, uint32_t pauseMs)
{
    sleep(pauseMs);
    const bool ok = port_->write(&byte, 1) == 1;
    port_->clearErrors();
    return ok;
}

bool MeterConnection::readBytes(uint8_t* buffer, size_t count, uint32_t timeoutMs)
{
    return readWithin(*port_, buffer, count, timing_.timeout(timeoutMs));
}

int MeterConnection::awaitByte(uint32_t timeoutMs)
{
    uint8_t byte = 0;
    // -1 stands for a time-out and cannot be mistaken for a byte, which is 0 to 255.
    return readBytes(&byte, 1, timeoutMs) ? byte : -1;
}

void MeterConnection::progress(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // downloadRecords sets the window for its own duration, so the steps receive reports during
    // other commands go nowhere.
    if (!progressWindow_) return;
    const auto* sink = reinterpret_cast<const JX_PROGRESSSINK*>(progressWindow_);
    if (sink->send) sink->send(sink->context, message, wParam, lParam);
}

bool MeterConnection::setOption(int option, int32_t value, bool blockSizeServed)
{
    switch (option) {
    case kOptionReadTimeout: readTimeout_ = value; return true;
    case kOptionWritePacing: writePacing_ = value; return true;
    case kOptionBlockSize:
        // Values below 1 are refused because downloadRecords divides by the block size.
        if (!blockSizeServed || value < 1) return false;
        blockSize_ = value;
        return true;
    default: return false;
    }
}

// ---- connect --------------------------------------------------------------

void MeterConnection::openPort(int port)
{
    const std::string name = "COM" + std::to_string(port);
    for (int attempt = 0; attempt < 5; ++attempt) {
        // The pause comes before each new try but not before the first, so five tries add at most
        // 800 ms of pauses before scaling.
        if (attempt) sleep(200);
        port_ = platform::serial::Port::open(name);
        if (port_) {
            port_->purge(platform::serial::PURGE_RXCLEAR | platform::serial::PURGE_TXCLEAR);
            return;
        }
    }
    throw KOVUException(kReasonPortNotOpened, "Port not opened");
}

void MeterConnection::applyLine(uint32_t baud, bool twoStopBits, int32_t reason)
{
    platform::serial::LineSettings s;
    // The present settings are read first, so that those not named here keep their values.
    if (!port_->getSettings(s)) throw KOVUException(kReasonSettingsUnreadable, "Port settings");
    s.baud = baud;
    s.parity = platform::serial::Parity::None;
    s.dataBits = 8;
    s.stopBits = twoStopBits ? platform::serial::StopBits::Two : platform::serial::StopBits::One;
    if (!port_->setSettings(s)) throw KOVUException(reason, "Port settings not applied");
}

// Looks for a meter of another kind, with two stop bits on the line. Such a meter answers 0x01
// with ACK or NAK, and TAB with two bytes of which the second is ACK; this ends the connection.
// Any other answer, or silence in all three passes, lets connect go on.
void MeterConnection::probe()
{
    applyLine(9600, true, kReasonProbeSettings);
    for (int pass = 0; pass < 3; ++pass) {
        port_->purge(platform::serial::PURGE_RXCLEAR);
        sendByte(0x01);
        const int answer = awaitByte(500);
        if (answer == ACK || answer == NAK) {
            sendByte(TAB);
            uint8_t two[2] = {};
            if (readBytes(two, 2, 500) && two[1] == ACK) throw KOVUException(kReasonForeignMeter, "Foreign meter");
            return;
        }
        sleep(100);
    }
}

void MeterConnection::powerUpAdapter()
{
    port_->setDtr(false);
    port_->setRts(false);
    sleep(50);
    port_->setRts(true);
    sleep(5);
    port_->setDtr(true);
}

bool MeterConnection::wake()
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A byte left over from earlier traffic could otherwise pass for the NAK that shows the
        // meter is awake.
        port_->purge(platform::serial::PURGE_RXCLEAR);
        sendByte(CAN);
        if (awaitByte(readTimeout_) == NAK) return true;
    }
    return false;
}

// Moves the line to 19200 baud if the meter agrees. A refused command is no failure: the function
// returns, the line stays at 9600 baud and connect still succeeds. Only settings the port does not
// take end the connection.
void MeterConnection::accelerate(uint32_t options)
{
    // Once the meter has accepted "X", later connects with this object leave it out.
    if (!speedCommandEnabled_) {
        if (!exchange('X', {"B"}, nullptr, 0)) return;
        speedCommandEnabled_ = true;
    }
    if (!exchange('B', {"5"}, nullptr, 0)) return;
    if (options & kOptInfraredAdapter) {
        port_->setRts(false);
        sleep(5);
        sendByte(kAdapterSwitch, kCommandPauseMs);
        // The answer to the switch byte is awaited but not checked; RTS stays low until it has
        // come or timed out.
        awaitByte(readTimeout_);
        sleep(100);
        port_->setRts(true);
        sleep(5);
    }
    applyLine(19200, false, kReasonSettings19200);
}

bool MeterConnection::connect(int port, const std::string& expectedModel, uint32_t options)
{
    // exchange reads these options when it retries. For a variant that does not remember them,
    // retries follow the old value, whatever connect was told about waking.
    if (variant_.rememberOptions) connectOptions_ = options;
    dataRefused_ = false;
    try {
        openPort(port);
        platform::serial::LineSettings current;
        if (!port_->getSettings(current)) throw KOVUException(kReasonSettingsUnreadable, "Port settings");
        if (options & kOptForeignProbe) probe();
        // Sets one stop bit again, which the probe had changed to two.
        applyLine(9600, false, kReasonSettings9600);
        if (options & kOptInfraredAdapter) powerUpAdapter();
        if (options & kOptNoWakeUp) {
            sleep(3000);
        } else if (!wake()) {
            throw KOVUException(kReasonNoWakeUp, "No wake-up answer");
        }
        std::string status;
        if (!readStatus(status)) throw KOVUException(kReasonNoStatus, "No status");
        std::string model;
        // The model is read even when it is not compared, so a meter that does not answer this
        // item is not accepted.
        if (!readConfig("4", model, 64)) throw KOVUException(kReasonConfiguration, "Configuration");
        if (!(options & kOptNoModelCompare) && model != expectedModel) {
            throw KOVUException(kReasonModelNumber, "Model Number");
        }
        if (!(options & kOptNoTimeoutCommand) && !exchange('Z', {"0", "F"}, nullptr, 0)) {
            throw KOVUException(kReasonTimeOut, "Time-out");
        }
        if (options & kOptAccelerate) accelerate(options);
        // A refused acceleration leaves a recorded error although the connection stands, so it is
        // removed here.
        error_.clear();
        return true;
    } catch (const KOVUException& e) {
        recordNoResponse(error_);
        // The numeric order of the reasons decides the clean-up: above kReasonModelNumber the
        // meter gets the sign-off byte, from kReasonSettingsUnreadable up to there the port is
        // just closed. A new reason has to be numbered to suit.
        if (e.reason() > kReasonModelNumber) {
            signOffAndClose();
        } else if (e.reason() >= kReasonSettingsUnreadable) {
            port_.reset();
        }
        return false;
    }
}

void MeterConnection::signOffAndClose()
{
    // With no port there is nothing to do, so repeated calls do no harm.
    if (!port_) return;
    sendByte(kSignOff);
    port_.reset();
}

// ---- command exchange -----------------------------------------------------

bool MeterConnection::sendCommandOnce(uint8_t command, const std::vector<std::string>& args, const std::string* data)
{
    // The arguments follow the command, each after a TAB: command "a" with "1" and "25" goes out
    // as a, TAB, 1, TAB, 25 and then CR.
    std::string line(1, static_cast<char>(command));
    for (const std::string& a : args) line += static_cast<char>(TAB) + a;
    // Old bytes would be taken for the echo of the first character.
    port_->purge(platform::serial::PURGE_RXCLEAR);
    for (char c : line) {
        if (!sendByte(static_cast<uint8_t>(c), kCommandPauseMs)) return false;
        // The meter echoes each character, and the next is sent only after the right echo has
        // come.
        if (awaitByte(readTimeout_) != static_cast<uint8_t>(c)) return false;
    }
    // The CR is not echoed but answered with ACK, and data frames may follow only after that.
    if (!sendByte(CR) || awaitByte(readTimeout_) != ACK) return false;
    return !data || sendDataFrames(*data);
}

bool MeterConnection::sendDataFrames(const std::string& data)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        // Each CR ends a line: "A", CR, "B" becomes two frames, the first closed by ETX and the
        // last by EOT. Empty data still gives one empty line, and a closing CR adds one.
        const size_t cr = data.find('\r', start);
        lines.push_back(data.substr(start, cr == std::string::npos ? std::string::npos : cr - start));
        if (cr == std::string::npos) break;
        start = cr + 1;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto frame = buildFrame(lines[i], i + 1 == lines.size());
        if (!frame) return false;
        for (int repeat = 0;; ++repeat) {
            sleep(100);
            const auto* bytes = reinterpret_cast<const uint8_t*>(frame->data());
            // With a pacing of 0 the frame goes out in one write, which counts as sent only if all
            // its bytes were taken.
            const bool sent = writePacing_ ? port_->writePaced(bytes, frame->size(), timing_.pause(writePacing_))
                                           : port_->write(bytes, frame->size()) == frame->size();
            port_->clearErrors();
            if (!sent) return false;
            const int answer = awaitByte(kDataAckTimeoutMs);
            if (answer == ACK) break;
            // A time-out gives -1 and ends here too, so the flag covers silence as well as an
            // unexpected byte.
            if (answer != NAK) {
                dataRefused_ = true;
                return false;
            }
            // Only a NAK leads to a repeat, so a frame goes out three times at most.
            if (repeat == 2) return false;
        }
    }
    return true;
}

bool MeterConnection::readStatus(std::string& status)
{
    if (!exchange(kStatusCommand, {}, &status, 64)) return false;
    // Only the first four characters count, as exchange compares the status with a text of that
    // length.
    if (status.size() > 4) status.resize(4);
    return true;
}

// Runs one command: each pass tries up to three times to get it accepted and then reads the
// answer. A damaged answer starts a new pass, which sends the whole command again, up to three
// passes. With a null answer the first ACK or STX is enough.
bool MeterConnection::exchange(uint8_t command, const std::vector<std::string>& args, std::string* answer,
                               size_t capacity, const std::string* data)
{
    if (!port_) {
        recordNoResponse(error_);
        return false;
    }
    try {
        for (int pass = 0; pass < 3; ++pass) {
            int answerStart = -1;
            for (int attempt = 0; attempt < 3 && answerStart < 0; ++attempt) {
                if (sendCommandOnce(command, args, data)) {
                    const int first = awaitByte(readTimeout_);
                    // ACK means an empty answer. STX opens the first frame and is used up here, so
                    // receive starts at the length digits.
                    if (first == ACK || first == STX) {
                        answerStart = first;
                        break;
                    }
                }
                sleep(kRetryPauseMs);
                if (!(connectOptions_ & kOptNoWakeUp) && !wake()) throw KOVUException(kReasonRetryWakeUp, "Wake-up");
                // readStatus is an exchange itself. If that one fails too, it stops here instead
                // of checking the status within a status check without end.
                if (statusCheckRunning_) throw KOVUException(kReasonNestedStatus, "Status check");
                std::string status;
                {
                    StatusCheckGuard guard(statusCheckRunning_);
                    if (!readStatus(status)) throw KOVUException(kReasonStatusUnreadable, "Status");
                }
                // This status means that the meter does not have the command, so it is reported at
                // once and not tried again.
                if (status == "00FC") {
                    recordNotInMeter(error_, false);
                    return false;
                }
            }
            if (answerStart < 0) throw KOVUException(kReasonSendsFailed, "Send failed");
            if (!answer) return true;
            answer->clear();
            frameCount_ = 0;
            if (answerStart == ACK) return true; // the meter has nothing to say
            if (receive(*answer, capacity)) return true;
        }
    } catch (const KOVUException&) {}
    // Reached after three damaged answers as well as after an exception, whose particular reason
    // is dropped.
    recordNoResponse(error_);
    return false;
}

bool MeterConnection::receive(std::string& out, size_t capacity)
{
    frameCount_ = 0;
    out.clear();
    int repeats = 0;
    for (;;) {
        uint8_t lengthDigits[2];
        if (!readBytes(lengthDigits, 2, 2 * readTimeout_)) return false;
        const auto length = parseHexByte(lengthDigits);
        // The length counts both TABs: anything shorter is no frame.
        if (!length || *length < 2) return false;
        // Room for the tabbed text, two checksum digits and the terminator: a length of "05" is
        // followed by 8 bytes.
        std::vector<uint8_t> rest(*length + 3u);
        if (!readBytes(rest.data(), rest.size(), (*length + 3) * readTimeout_)) return false;
        const std::string_view tabbed(reinterpret_cast<const char*>(rest.data()), *length);
        const auto sent = parseHexByte(&rest[*length]);
        const uint8_t terminator = rest[*length + 2];
        if (!sent || *sent != frameChecksum(tabbed)) {
            // The third damaged copy of the same frame ends the answer. The count starts again
            // with each frame that arrives intact.
            if (repeats++ == kMaxFrameRepeats) return false;
            sendByte(NAK);
            // The STX of the repeated frame is taken here, since the loop begins with the length.
            if (awaitByte(readTimeout_) != STX) return false;
            continue;
        }
        repeats = 0;
        sendByte(ACK);
        // Drops the TAB at each end; the length test above ensures that there are two characters
        // to drop.
        const std::string_view payload = tabbed.substr(1, tabbed.size() - 2);
        // Frames are joined by a CR. With 10 characters collected, a payload of 5 needs 16, and 17
        // with the zero.
        const size_t needed = out.size() + (frameCount_ ? 1 : 0) + payload.size();
        // The answer must fit the caller's buffer with its terminating zero.
        if (needed + 1 > capacity) return false;
        if (frameCount_) out += '\r';
        out += payload;
        ++frameCount_;
        // One step per 25 frames agrees with the step size downloadRecords sets. The count starts
        // anew with each answer.
        if (frameCount_ % 25 == 0 && !variant_.stepPerBlock) progress(JX_PBM_STEPIT, 0, 0);
        if (terminator == ETX) {
            if (awaitByte(readTimeout_) != STX) return false;
            continue;
        }
        // After the last frame the meter closes with ACK. Without it the answer counts as failed,
        // and exchange asks again.
        return awaitByte(readTimeout_) == ACK;
    }
}

// ---- items ------------------------------------------------------------------

bool MeterConnection::readConfig(const std::string& item, std::string& text, size_t capacity)
{
    return exchange('C', {item}, &text, capacity);
}

bool MeterConnection::readSetup(const std::string& item, std::string& text, size_t capacity)
{
    if (!exchange('S', {item}, &text, capacity)) return false;
    // A date may come without its year, as "--0315". The year is worked out from month and day by
    // the reference date: if that gives 2024, the text becomes "240315".
    if (item == "1" && text.size() >= 6 && text.compare(0, 2, "--") == 0) {
        const int month = std::atoi(text.substr(2, 2).c_str());
        const int day = std::atoi(text.substr(4, 2).c_str());
        const int year = reference_.yearOf(month, day) % 100;
        text[0] = static_cast<char>('0' + year / 10);
        text[1] = static_cast<char>('0' + year % 10);
    }
    return true;
}

bool MeterConnection::writeSetup(const std::string& item, const std::string& value)
{
    dataRefused_ = false;
    size_t start = 0;
    for (;;) {
        const size_t cr = value.find('\r', start);
        const size_t end = cr == std::string::npos ? value.size() : cr;
        // All lines are measured before the command is sent. buildFrame would refuse a long one
        // too, but only after the meter had accepted the command and perhaps earlier lines.
        if (end - start > kMaxFramePayload) {
            recordInvalidParameter(error_);
            return false;
        }
        if (cr == std::string::npos) break;
        start = cr + 1;
    }
    return exchange(kSetupCommand, {item}, nullptr, 0, &value);
}

bool MeterConnection::clearMemory() { return exchange('R', {}, nullptr, 0); }

bool MeterConnection::recordCount(long& count)
{
    std::string text;
    if (!exchange('`', {}, &text, 256)) return false;
    count = 0;
    // An answer that does not start with a number leaves the count at 0, which downloadRecords
    // takes for an empty memory.
    std::from_chars(text.data(), text.data() + text.size(), count);
    return true;
}

// ---- download ----------------------------------------------------------------

bool MeterConnection::bufferTooSmall()
{
    recordBufferTooSmall(error_);
    return false;
}

bool MeterConnection::downloadRecords(JX_HWND progressWindow, std::vector<MEASUREMENTREC>& records, size_t capacity)
{
    records.clear();
    long total = 0;
    if (!recordCount(total)) return false;
    // An empty memory is a success with no records and no progress messages.
    if (total <= 0) return true;
    if (static_cast<size_t>(total) > capacity) return bufferTooSmall();
    const long block = variant_.fixedBlocks ? 25 : blockSize_;
    // Rounds up, so 60 results in blocks of 25 need 3 blocks.
    const long blocks = (total + block - 1) / block;
    // Both cases allow 256 characters for each line of a block.
    const size_t bufferSize = variant_.fixedBlocks ? 6400 : static_cast<size_t>(block) * 256;
    progressWindow_ = progressWindow;
    progress(JX_PBM_SETRANGE, 0, static_cast<intptr_t>(block * blocks) << 16);
    progress(JX_PBM_SETPOS, 0, 0);
    progress(JX_PBM_SETSTEP, 25, 0);
    std::string buffer;
    bool ok = true;
    for (long c = 0; ok && c < blocks; ++c) {
        const long first = c * block + 1;
        // The last block may be shorter: of 60 results in blocks of 25 it asks for 51 to 60.
        const long last = std::min((c + 1) * block, total);
        if (!exchange('a', {std::to_string(first), std::to_string(last)}, &buffer, bufferSize)) {
            ok = false;
            break;
        }
        const long asked = last - first + 1;
        // This variant setting accepts a short block and parses the lines that came; otherwise a
        // short block ends the download below.
        const long lines = variant_.parseReceivedFrames ? frameCount_ : asked;
        // A block that brings no line at all is a meter that stopped giving its
        // results, not an empty memory.
        if (frameCount_ == 0) {
            recordNoResponse(error_);
            ok = false;
            break;
        }
        // A block holds the lines it asked for: more would overrun the store,
        // fewer leave lines to parse that never came.
        if (frameCount_ > asked) {
            ok = bufferTooSmall();
            break;
        }
        if (!variant_.parseReceivedFrames && frameCount_ < asked) {
            recordNoResponse(error_);
            ok = false;
            break;
        }
        size_t pos = 0;
        for (long l = 0; l < lines; ++l) {
            // The last line has no CR behind it, so the end of the buffer closes it.
            const size_t cr = std::min(buffer.find('\r', pos), buffer.size());
            MEASUREMENTREC parsed[2];
            const ParseResult r =
                parseResultLine(std::string_view(buffer).substr(pos, cr - pos), reference_, variant_.parser, parsed);
            if (!r.valid) {
                recordNoResponse(error_);
                ok = false;
                break;
            }
            // One line can give two records, so the total compared with the capacity before the
            // loop is not enough.
            if (records.size() + r.count > capacity) {
                ok = bufferTooSmall();
                break;
            }
            records.insert(records.end(), parsed, parsed + r.count);
            pos = cr + 1;
        }
        if (ok && variant_.stepPerBlock) progress(JX_PBM_STEPIT, 0, 0);
    }
    // The range was set to whole blocks, so this moves the display to its end even if the last
    // block was short.
    if (ok && !variant_.stepPerBlock) progress(JX_PBM_SETPOS, static_cast<uintptr_t>(blocks * block), 0);
    progressWindow_ = 0;
    // A broken download hands over nothing, so that a partial list is not taken for the meter's
    // full memory.
    if (!ok) records.clear();
    return ok;
}

} // namespace beacon::framedtext
