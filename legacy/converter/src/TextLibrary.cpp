/*
 * Loads numbered texts from lines of the form number, TAB, text into a map and hands them out by
 * number. Empty lines and lines starting with '#' are skipped, and a number that occurs twice
 * keeps its last text.
 */
#include "TextLibrary.h"

#include <charconv>
#include <fstream>

namespace VelKjfConv {

namespace {

constexpr std::size_t kMaxTextLength = 256;

std::string Unescaped(std::string_view text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            result += '\n';
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

} // namespace

bool TextLibrary::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // Filled aside and moved in at the end, so a file that cannot be opened leaves the texts
    // loaded earlier in place.
    std::map<int, std::string> texts;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        std::size_t tab = line.find('\t');
        int number = 0;
        auto [end, ec] = std::from_chars(line.data(), line.data() + (tab == std::string::npos ? 0 : tab), number);
        // A line that does not start with a number and a TAB is no text.
        if (tab == std::string::npos || ec != std::errc() || end != line.data() + tab) continue;
        texts[number] = Unescaped(std::string_view(line).substr(tab + 1));
    }
    texts_ = std::move(texts);
    return true;
}

std::optional<std::string> TextLibrary::LoadText(int number) const {
    if (number < 0) return std::nullopt;
    auto found = texts_.find(number);
    if (found == texts_.end()) return std::string("n/a");
    // The cut counts bytes, after each "\n" escape has become one character.
    return found->second.substr(0, kMaxTextLength);
}

} // namespace VelKjfConv
