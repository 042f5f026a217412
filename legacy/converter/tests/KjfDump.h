#pragma once
// A readable text of every patient of an exchange file, one field a word,
// for comparing a converted file with its golden text.
#include <string>

namespace VelKjfConv::testing {

std::string DumpExchangeFile(const std::string& path);

} // namespace VelKjfConv::testing
