#include "TextFileLayout.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "NumberHelpers.h"
#include "PatientHeader.h"
#include "PatientName.h"
#include "SourceDates.h"
#include "TextFileFolders.h"
#include "TextHelpers.h"
#include "VelKjfFormat/AnsiText.h"

namespace VelKjfConv {

namespace {

bool ReadWhole(const std::filesystem::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

// A whole number at the start of `text` (as many digits as there are); nullopt without one.
std::optional<long> LeadingNumber(std::string_view text) {
    long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

std::optional<long> WholeNumber(std::string_view text) {
    long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::string Last(std::string_view text, std::size_t count) {
    return std::string(text.size() > count ? text.substr(text.size() - count) : text);
}

// The value of a header line "label TAB value", trimmed.
std::string HeaderValue(const std::string& line) {
    std::size_t tab = line.find('\t');
    return tab == std::string::npos ? std::string() : std::string(TrimBlanks(std::string_view(line).substr(tab + 1)));
}

bool EndsWithPat(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".pat";
}

// Takes an event out of its slot when it carries a meaning of its own.
void SettleEvent(VelKjfFormat::tagLOGBOOKENTRYX& entry, std::size_t slot) {
    std::int32_t& event = entry.m_lEvent[slot];
    if (event == 3009) {
        entry.m_sHypo = 1;
        event = 0;
    } else if (event == 3001 || event == 3002) {
        entry.m_sMT = static_cast<std::int16_t>(event - 3000);
        event = 0;
    }
}

// The minutes of an exercise duration "hours:minutes" (the hours are the
// token without its last three characters, the minutes its last two); a
// shorter token is 0 and a result below 1 is 0. Nullopt when the minutes
// exceed the 16-bit field. The hours are bounded before they are multiplied,
// so no count of digits overflows.
std::optional<long> SportMinutes(const std::string& duration) {
    constexpr long kMostMinutes = INT16_MAX;
    if (duration.size() < 3) return 0;
    const std::string_view hoursText = std::string_view(duration).substr(0, duration.size() - 3);
    long hours = 0;
    auto [end, ec] = std::from_chars(hoursText.data(), hoursText.data() + hoursText.size(), hours);
    if (ec == std::errc::result_out_of_range) return hoursText.front() == '-' ? 0 : std::optional<long>();
    if (ec != std::errc()) hours = 0;
    if (hours < 0) return 0;
    if (hours > kMostMinutes / 60) return std::nullopt;
    const long minutes = hours * 60 + LeadingNumber(Last(duration, 2)).value_or(0);
    if (minutes > kMostMinutes) return std::nullopt;
    return minutes < 1 ? 0 : minutes;
}

} // namespace

bool ReadPatnameList(const std::string& path, PatnameList& list) {
    list = {};
    std::string bytes;
    if (!ReadWhole(path, bytes) || bytes.size() < 6) return false;
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    list.announced = byte(5) * 16 + byte(4);
    std::size_t at = 6;
    while (static_cast<int>(list.entries.size()) < list.announced && at < bytes.size()) {
        std::size_t folderLength = byte(at);
        // The folder block is `folderLength` bytes from its length byte on;
        // the name starts at its third byte.
        if (folderLength < 3 || at + folderLength >= bytes.size()) break;
        std::size_t nameAt = at + folderLength;
        std::size_t nameLength = byte(nameAt);
        if (nameAt + 1 + nameLength > bytes.size()) break;
        list.entries.push_back({VelKjfFormat::AnsiToUtf8(std::string_view(bytes).substr(at + 3, folderLength - 3)),
                                VelKjfFormat::AnsiToUtf8(std::string_view(bytes).substr(nameAt + 1, nameLength))});
        at = nameAt + 1 + nameLength;
    }
    list.complete = static_cast<int>(list.entries.size()) == list.announced;
    return true;
}

bool IsOneFolderComponent(const std::string& folder) {
    if (folder.empty() || folder == "." || folder == "..") return false;
    // Control characters (a line break would also split the run's log lines)
    // and separators make no folder name of the older program.
    return std::none_of(folder.begin(), folder.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == '/' || c == '\\' || c == ':';
    });
}

namespace {

// A decimal token as a 4-byte float: an empty token is nullopt with no
// `why`; a token that is no number or does not fit sets `why`.
std::optional<float> FloatToken(const std::string& token, const std::string& what, std::string& why) {
    return StorableNumber(NumberInText(token), what, token, why);
}

} // namespace

void PatLineReader::Line(const std::string& line, const std::string& where) {
    std::vector<std::string> tokens{""}; // tokens counted from 1
    TokenCursor cursor{line};
    std::string token;
    std::string withEnd = line + "\n";
    cursor.rest = withEnd;
    while (!cursor.rest.empty() && cursor.rest.front() != '\n' && NextToken(cursor, '\t', token)) tokens.push_back(token);
    auto tokenAt = [&](std::size_t n) -> const std::string& {
        static const std::string kEmpty;
        return n < tokens.size() ? tokens[n] : kEmpty;
    };
    if (tokenAt(1) != "1") return;
    auto pass = [&](const std::string& why) { out_.passedOver.push_back({where, why}); };
    std::optional<std::string> date = DateFromLine(tokenAt(2));
    if (!date) return pass("no valid date");
    std::optional<std::string> time = TimeFromLine(tokenAt(3));
    if (!time) return pass("no valid time");
    std::optional<long> kind = LeadingNumber(tokenAt(4));
    if (!kind || *kind < 0 || *kind == 8 || *kind > 10) return pass("no item kind the converter takes");
    std::string why;

    if (*kind == 6 || *kind == 7) {
        const std::string& text = tokenAt(*kind == 6 ? 20 : 21);
        std::optional<float> value = FloatToken(text, *kind == 6 ? "HbA1c" : "ketone value", why);
        if (!why.empty()) return pass(why);
        if (!value) return pass("no valid value");
        if (*value == 0) return;
        VelKjfFormat::MeasurementEntry measurement;
        measurement.record.m_lID = 0;
        measurement.record.m_dwMID = *kind == 6 ? 1003 : 1002;
        measurement.record.m_szDate = *date;
        measurement.record.m_szTime = *time;
        measurement.record.m_fValue = *value;
        out_.patient.measurements->push_back(measurement);
        return;
    }

    // The line changes a copy of its entry, which takes its place only when
    // every value of the line could be stored: a bad line neither starts an
    // entry nor leaves half its values in one.
    auto& logbook = *out_.patient.logbook;
    const bool continues = open_ && *date == lastDate_ && *time == lastTime_;
    VelKjfFormat::tagLOGBOOKENTRYX entry;
    if (continues) {
        entry = logbook.back();
    } else {
        entry.m_lID = 0;
        entry.m_szDate = *date;
        entry.m_szTime = *time;
        entry.m_sRange = 3;
    }
    switch (*kind) {
    case 9:
    case 10:
        entry.m_sControl = 1;
        [[fallthrough]];
    case 0: {
        const std::string& bg = tokenAt(6);
        if (bg == "LO") {
            entry.m_fBG = 9;
            entry.m_sRange = 0;
        } else if (bg == "HI") {
            entry.m_fBG = 601;
            entry.m_sRange = 2;
        } else if (std::optional<float> value = FloatToken(bg, "blood glucose", why)) {
            entry.m_fBG = *value;
            entry.m_sRange = 1;
        }
        if (tokenAt(8) == "1") entry.m_lFlags += 1;
        break;
    }
    case 1:
        for (std::size_t i = 0; i < 3 && why.empty(); ++i) {
            const std::string& insulin = tokenAt(13 + 2 * i);
            if (std::optional<float> value = FloatToken(tokenAt(12 + 2 * i), "dose " + std::to_string(i + 1), why))
                entry.m_fInsulin[i] = *value;
            if (std::optional<long> code = LeadingNumber(std::string_view(insulin).substr(0, 3)))
                entry.m_lInsType[i] = static_cast<std::int32_t>(*code + 2000);
        }
        break;
    case 2: {
        std::string units = tokenAt(22).empty() ? "0" : tokenAt(22);
        entry.m_sBE = static_cast<std::int16_t>(LeadingNumber(std::string_view(units).substr(0, 3)).value_or(0));
        break;
    }
    case 3: {
        entry.m_sSportIntensity =
            static_cast<std::int16_t>(LeadingNumber(std::string_view(tokenAt(23)).substr(0, 3)).value_or(0));
        const std::string& duration = tokenAt(24);
        std::optional<long> minutes = SportMinutes(duration);
        if (!minutes) {
            why = "the exercise duration " + duration + " does not fit the exchange file";
            break;
        }
        entry.m_sSportDuration = static_cast<std::int16_t>(*minutes);
        break;
    }
    case 4:
    case 5: {
        const std::size_t first = *kind == 4 ? 0 : 2;
        for (std::size_t i = 0; i < 2; ++i) {
            // An empty token or 0 is no event; events are 3001 to 3999.
            const std::string& token = tokenAt(25 + first + i);
            std::optional<long> code = LeadingNumber(token);
            if (!code || *code == 0) continue;
            if (*code < 0 || *code > 999) {
                why = "no valid event";
                break;
            }
            entry.m_lEvent[first + i] = static_cast<std::int32_t>(*code + 3000);
            if (entry.m_lEvent[first + i] >= 3041 && entry.m_lEvent[first + i] <= 3043) entry.m_sControl = 1;
            SettleEvent(entry, first + i);
        }
        break;
    }
    default: break;
    }
    if (!why.empty()) return pass(why);
    if (continues) {
        logbook.back() = entry;
        return;
    }
    logbook.push_back(entry);
    open_ = true;
    lastDate_ = *date;
    lastTime_ = *time;
}

void PatLineReader::EndOfFile() { open_ = false; }

bool ReadTextFilePatient(TextFileFolders& folders, const PatnameEntry& entry, LayoutPatient& out) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    if (std::optional<fs::path> folder = folders.PatientFolder(entry.folder)) {
        std::error_code ec;
        for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (EndsWithPat(it->path()) && it->is_regular_file(ec)) files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) return false;

    out = {ConverterPatient(true), {}, {}};
    auto& records = out.patient.patient;
    SplitName name = SplitPatientName(entry.name);
    records.data1.m_szLastName = name.lastName;
    records.data1.m_szFirstName = name.firstName;
    PatLineReader reader(out);
    for (std::size_t f = 0; f < files.size(); ++f) {
        // The file as it lies in the input folder ("DATA/Smith/A.pat").
        const std::string where = files[f].lexically_relative(folders.InputFolder()).generic_string();
        std::string bytes;
        if (!ReadWhole(files[f], bytes)) {
            out.passedOver.push_back({where, "cannot be read"});
            continue;
        }
        std::istringstream lines(VelKjfFormat::AnsiToUtf8(bytes));
        std::string line;
        for (int number = 1; std::getline(lines, line); ++number) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (number <= 7) {
                // Only the first file's header describes the patient.
                if (f != 0) continue;
                const std::string value = HeaderValue(line);
                if (number == 2) records.data3.m_lDID1 = static_cast<std::int32_t>(WholeNumber(Last(value, 8)).value_or(0));
                if (number == 3) records.data1.m_szPID = Last(value, 16);
                if (number >= 4 && number <= 6) {
                    // Lines 4 to 6: high, low and hypo target; one that cannot be stored is 0.
                    float* const targets[] = {&records.data1.m_fHigh, &records.data1.m_fLow, &records.data1.m_fHypo};
                    std::string why;
                    *targets[number - 4] = FloatToken(value, "target", why).value_or(0);
                    if (!why.empty()) out.passedOver.push_back({where + " line " + std::to_string(number), why + ", 0 written"});
                }
                continue;
            }
            reader.Line(line, where + " line " + std::to_string(number));
        }
        reader.EndOfFile();
    }
    return true;
}

} // namespace VelKjfConv
