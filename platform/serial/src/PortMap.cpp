#include <cstdlib>
#include <string>

#include "platform/serial/Port.h"

namespace beacon::serial {

std::string devicePathOf(int comNumber) {
  if (comNumber < 1) return {};
  const std::string name = "COM" + std::to_string(comNumber);
  if (const char* env = std::getenv(("BEACON_" + name).c_str()); env && *env) return env;
  return "/dev/ttyS" + std::to_string(comNumber - 1);
}

}  // namespace beacon::serial
