#include "drivers/framedtext/tests/sim/FramedMeterSimulator.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "drivers/framedtext/FrameCodec.h"

namespace beacon::framedtext::sim {
namespace {

std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    parts.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return parts;
    start = tab + 1;
  }
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t cr = text.find('\r', start);
    lines.push_back(text.substr(start, cr == std::string::npos ? std::string::npos : cr - start));
    if (cr == std::string::npos) return lines;
    start = cr + 1;
  }
}

}  // namespace

std::string resultLine(int value, const std::string& time, const std::string& date, unsigned status,
                       const std::vector<std::string>& extras) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%04X", status);
  std::string line = std::to_string(value) + "\t" + time + "\t" + date + "\t" + hex + "\t" +
                     std::to_string(extras.size());
  for (const std::string& e : extras) line += "\t" + e;
  return line;
}

FramedMeterSimulator::FramedMeterSimulator(MeterProfile profile) : profile_(std::move(profile)) {
  thread_ = std::thread([this] { run(); });
}

FramedMeterSimulator::~FramedMeterSimulator() {
  stop_ = true;
  thread_.join();
}

void FramedMeterSimulator::setLines(std::vector<std::string> lines) {
  std::lock_guard lock(mutex_);
  lines_ = std::move(lines);
}

std::vector<std::string> FramedMeterSimulator::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

void FramedMeterSimulator::setFaults(const Faults& faults) {
  std::lock_guard lock(mutex_);
  faults_ = faults;
  framesSent_ = 0;
}

std::string FramedMeterSimulator::setup(const std::string& item) const {
  std::lock_guard lock(mutex_);
  auto it = profile_.setup.find(item);
  return it == profile_.setup.end() ? std::string() : it->second;
}

std::vector<std::string> FramedMeterSimulator::commands() const {
  std::lock_guard lock(mutex_);
  return commands_;
}

void FramedMeterSimulator::clearCommands() {
  std::lock_guard lock(mutex_);
  commands_.clear();
}

unsigned FramedMeterSimulator::lineSpeed() const {
  const int fd = ::open(pty_.devicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return 0;
  termios tio{};
  const bool read = ::tcgetattr(fd, &tio) == 0;
  ::close(fd);
  if (!read) return 0;
  switch (::cfgetospeed(&tio)) {
    case B9600: return 9600;
    case B19200: return 19200;
    default: return 0;
  }
}

bool FramedMeterSimulator::get(uint8_t& byte, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!stop_) {
    if (pty_.read(&byte, 1, 20) == 1) {
      ++bytesIn_;
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
  }
  return false;
}

void FramedMeterSimulator::put(const std::string& bytes) {
  pty_.write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  bytesOut_ += bytes.size();
}

void FramedMeterSimulator::run() {
  while (!stop_) {
    uint8_t b = 0;
    if (!get(b, 50)) continue;
    Faults faults;
    {
      std::lock_guard lock(mutex_);
      faults = faults_;
    }
    if (faults.silent) continue;
    switch (b) {
      case 0x01:  // the foreign-meter probe
        probed_ = true;
        putByte(faults.foreignProbe ? ACK : NAK);
        break;
      case TAB:
        if (probed_) put(faults.foreignProbe ? "\x06\x06" : "\x15\x15");
        probed_ = false;
        break;
      case CAN:
        putByte(NAK);
        break;
      case 0x1D:
        ++signOffs_;
        break;
      case 0x13:  // the infrared adapter's speed switch is echoed
        ++adapterSwitches_;
        putByte(0x13);
        break;
      default:
        if (b == 0x0B || b == 0x0C || (b >= 'A' && b <= 'z')) command(b);
        break;
    }
  }
}

void FramedMeterSimulator::command(uint8_t first) {
  std::string line(1, static_cast<char>(first));
  putByte(first);
  for (;;) {
    uint8_t b = 0;
    if (!get(b, 2000)) return;
    if (b == CR) break;
    line += static_cast<char>(b);
    putByte(b);
  }
  Faults faults;
  bool served = false;
  {
    std::lock_guard lock(mutex_);
    commands_.push_back(line);
    faults = faults_;
    served = first == 0x0B || profile_.commands.count(static_cast<char>(first)) > 0;
  }
  std::vector<std::string> parts = splitTabs(line);
  const std::string item = parts.size() > 1 ? parts[1] : std::string();
  if (served && (first == 'S' || first == 0x0C)) {
    std::lock_guard lock(mutex_);
    served = profile_.setup.count(item) > 0;
  }
  if (faults.nakEveryCommand || !served) {
    if (!served) status_ = "00FC";
    putByte(NAK);
    return;
  }
  putByte(ACK);
  if (first == 0x0C) {
    std::string value;
    if (!receiveData(value)) return;
    std::lock_guard lock(mutex_);
    profile_.setup[item] = value;
  }
  bool hasAnswer = false;
  const std::vector<std::string> answer = answerFor(static_cast<char>(first), parts, hasAnswer);
  if (faults.slowAnswerMs) std::this_thread::sleep_for(std::chrono::milliseconds(faults.slowAnswerMs));
  if (faults.blocksWithoutLines && first == 'a') hasAnswer = false;
  if (hasAnswer) {
    sendAnswer(answer);
  } else {
    putByte(ACK);
  }
}

bool FramedMeterSimulator::receiveData(std::string& value) {
  bool first = true;
  for (;;) {
    uint8_t b = 0;
    if (!get(b, 6000) || b != STX) return false;
    uint8_t digits[2];
    if (!get(digits[0], 1000) || !get(digits[1], 1000)) return false;
    const auto length = parseHexByte(digits);
    if (!length || *length < 2) return false;
    std::string rest;
    for (int i = 0; i < *length + 3; ++i) {
      if (!get(b, 1000)) return false;
      rest += static_cast<char>(b);
    }
    bool refuse = false;
    {
      std::lock_guard lock(mutex_);
      refuse = faults_.refuseData;
    }
    if (refuse) {
      putByte(CAN);
      return false;
    }
    const std::string tabbed = rest.substr(0, *length);
    const auto sum = parseHexByte(reinterpret_cast<const uint8_t*>(rest.data() + *length));
    if (!sum || *sum != frameChecksum(tabbed)) {
      putByte(NAK);
      continue;
    }
    putByte(ACK);
    if (!first) value += '\r';
    value += tabbed.substr(1, tabbed.size() - 2);
    first = false;
    if (static_cast<uint8_t>(rest.back()) == EOT) return true;
  }
}

std::vector<std::string> FramedMeterSimulator::answerFor(char command, const std::vector<std::string>& args,
                                                         bool& hasAnswer) {
  std::lock_guard lock(mutex_);
  hasAnswer = true;
  const std::string item = args.size() > 1 ? args[1] : std::string();
  switch (command) {
    case 0x0B: {
      const std::string status = status_;
      status_ = "0000";
      return {status};
    }
    case 'C':
      return {profile_.config[item]};
    case 'S':
      return splitLines(profile_.setup[item]);
    case '`':
      return {std::to_string(faults_.reportedCount >= 0 ? faults_.reportedCount : static_cast<long>(lines_.size()))};
    case 'a': {
      const long first = args.size() > 1 ? std::stol(args[1]) : 1;
      long last = args.size() > 2 ? std::stol(args[2]) : first;
      last += faults_.extraFramesPerBlock;
      std::vector<std::string> out;
      for (long i = first; i <= last; ++i) {
        out.push_back(i >= 1 && i <= static_cast<long>(lines_.size()) ? lines_[i - 1] : lines_.empty() ? "" : lines_.back());
      }
      return out;
    }
    case 'R':
      lines_.clear();
      break;
    default:
      break;
  }
  status_ = "0000";
  hasAnswer = false;
  return {};
}

void FramedMeterSimulator::sendAnswer(const std::vector<std::string>& lines) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const bool last = i + 1 == lines.size();
    for (;;) {
      Faults faults;
      {
        std::lock_guard lock(mutex_);
        faults = faults_;
        if (faults_.stopAfterFrames >= 0 && framesSent_ >= faults_.stopAfterFrames) {
          faults_.silent = true;
          return;
        }
        ++framesSent_;
        if (faults_.badChecksumFrames > 0) --faults_.badChecksumFrames;
      }
      std::string frame = *buildFrame(lines[i], last);
      if (faults.badChecksumFrames != 0) frame[frame.size() - 2] ^= 0x01;
      if (faults.garbledFrame) frame.replace(1, 2, "Z?");
      if (faults.shortFrame) frame = std::string("\x02") + "01\t" + hexByte(frameChecksum("\t")) + "\x04";
      if (faults.stopInsideFrame) {
        std::lock_guard lock(mutex_);
        faults_.silent = true;
        put(frame.substr(0, frame.size() / 2));
        return;
      }
      put(frame);
      uint8_t reply = 0;
      if (!get(reply, 3000)) return;
      if (reply == ACK) break;
      if (reply != NAK) return;
    }
  }
  putByte(ACK);
}

}  // namespace beacon::framedtext::sim
