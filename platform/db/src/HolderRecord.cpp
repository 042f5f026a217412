/*
 * Turns a holder record into two written forms and back. The content form, from text(), is a line
 * naming the form, key=value lines and a closing "end"; parse() reads it and puts the reason for a
 * refusal in its fault argument. The name form, from nameMark(), packs the fields that tell the
 * maker into a file name, and fromNameMark() splits them again. Writer and reader of each form
 * must change together, as field names, field order and escaping are agreed only between them.
 */
#include "platform/db/HolderRecord.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <vector>
#include <map>

namespace platform::db {

namespace {

// The first line of every record, compared whole by parse(): a change of even one character makes
// records already on disk unreadable.
constexpr std::string_view kForm = "Beacon database holder 1";

// A field's value on one line: line breaks and other control characters
// would make a record that reads back as damaged.
std::string oneLine(const std::string& value)
{
    std::string clean;
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and every
    // non-ASCII letter would become '?'.
    for (char c : value) clean += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return clean;
}

// The whole text must be the number: "12x", an empty text, a leading space and a value out of T's
// range are all refused.
template <typename T>
bool number(const std::string& text, T& out)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// A field of a name mark: what may stand in a file name on any share as it
// is, the rest (the fields' own separator included) as %XX.
std::string markField(const std::string& value)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string field;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '_') {
            field += c;
        } else {
            field += '%';
            field += kHex[byte >> 4];
            field += kHex[byte & 15];
        }
    }
    return field;
}

// Undoes markField; nothing where a '%' is not followed by two hex digits.
std::optional<std::string> unmarkField(std::string_view field)
{
    std::string value;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            value += field[i];
            continue;
        }
        unsigned byte = 0;
        // Both digits must be there: "%2e" has size 3 and passes at i = 0, "%2" has size 2 and is
        // refused.
        if (i + 2 >= field.size()) return std::nullopt;
        const auto [end, ec] = std::from_chars(field.data() + i + 1, field.data() + i + 3, byte, 16);
        // The end is checked too, as from_chars would take "%2g" as 2 and stop at the 'g'.
        if (ec != std::errc() || end != field.data() + i + 3) return std::nullopt;
        value += static_cast<char>(byte);
        i += 2;
    }
    return value;
}

} // namespace

std::filesystem::path HolderRecord::pathBeside(const std::filesystem::path& lockFile)
{
    return lockFile.string() + ".holder";
}

std::string HolderRecord::text() const
{
    return std::string(kForm) + "\nworkstation=" + oneLine(workstation) + "\nmachine=" + oneLine(machineId) +
           "\nboot=" + oneLine(bootId) + "\nprocess=" + std::to_string(pid) +
           "\nprocess-start=" + std::to_string(processStart) + "\nsince=" + std::to_string(sinceUtc) +
           "\ntoken=" + oneLine(token) + "\nend\n";
}

// Always 16 digits, padded with zeros, the length fromNameMark() insists on. The name cannot be
// got back from it, only compared by hashing another.
std::string HolderRecord::workstationMarkOf(const std::string& workstation)
{
    // FNV-1a, 64 bits.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : workstation) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The dots between fields split unambiguously because markField writes a dot inside a value as
// %2e.
std::string HolderRecord::nameMark() const
{
    return markField(machineId) + '.' + markField(bootId) + '.' + std::to_string(pid) + '.' +
           std::to_string(processStart) + '.' + markField(token) + '.' + workstationMarkOf(workstation);
}

std::optional<HolderRecord> HolderRecord::fromNameMark(std::string_view mark)
{
    std::vector<std::string_view> fields;
    for (std::size_t at = 0;;) {
        const auto dot = mark.find('.', at);
        fields.push_back(mark.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at));
        if (dot == std::string_view::npos) break;
        at = dot + 1;
    }
    // A mark of five fields lacks the workstation's hash and is still read, with workstationMark
    // left as it was constructed.
    if (fields.size() != 5 && fields.size() != 6) return std::nullopt;
    HolderRecord record;
    if (fields.size() == 6) {
        if (fields[5].size() != 16 || fields[5].find_first_not_of("0123456789abcdef") != std::string_view::npos)
            return std::nullopt;
        record.workstationMark = std::string(fields[5]);
    }
    // Machine and boot may be empty, the token may not. The workstation's name and sinceUtc are
    // not in a mark, so they stay unset here.
    const auto machine = unmarkField(fields[0]), boot = unmarkField(fields[1]), token = unmarkField(fields[4]);
    if (!machine || !boot || !token || token->empty() || !number(std::string(fields[2]), record.pid) ||
        !number(std::string(fields[3]), record.processStart))
        return std::nullopt;
    record.machineId = *machine;
    record.bootId = *boot;
    record.token = *token;
    return record;
}

std::optional<HolderRecord> HolderRecord::parse(std::string_view text, std::string& fault)
{
    fault.clear();
    std::map<std::string, std::string, std::less<>> fields;
    bool formSeen = false, ended = false;
    while (!text.empty() && !ended) {
        const auto eol = text.find('\n');
        if (eol == std::string_view::npos) break; // a last line without its end: cut short
        const std::string_view line = text.substr(0, eol);
        text.remove_prefix(eol + 1);
        if (!formSeen) {
            if (line != kForm) {
                fault = "it is not a holder record of this program";
                return std::nullopt;
            }
            formSeen = true;
        } else if (line == "end") {
            ended = true;
        } else if (const auto eq = line.find('='); eq != std::string_view::npos) {
            // Split at the first '=', so a value may hold more of them. Of a repeated key the
            // first value stays, and an unknown key is ignored.
            fields.emplace(std::string(line.substr(0, eq)), std::string(line.substr(eq + 1)));
        }
    }
    // With no form line seen, text is still the whole input: an empty one or "Beacon da" counts as
    // incomplete, "Bacon" does not.
    if (!formSeen || !ended) {
        // Cut short anywhere, its first line included, it may be one its maker is writing.
        const bool cut = formSeen || kForm.substr(0, text.size()) == text;
        fault = cut ? "it is incomplete" : "it is not a holder record of this program";
        return std::nullopt;
    }
    HolderRecord record;
    const auto field = [&](const char* name) -> const std::string* {
        const auto it = fields.find(std::string_view(name));
        return it == fields.end() ? nullptr : &it->second;
    };
    // A null pointer means the line is missing, which is refused; an empty value is accepted for
    // workstation, machine and boot.
    const std::string *workstation = field("workstation"), *machine = field("machine"), *boot = field("boot"),
                      *process = field("process"), *start = field("process-start"), *since = field("since"),
                      *token = field("token");
    if (!workstation || !machine || !boot || !process || !start || !since || !token || token->empty() ||
        !number(*process, record.pid) || !number(*start, record.processStart) || !number(*since, record.sinceUtc)) {
        fault = "a field is missing or damaged";
        return std::nullopt;
    }
    record.workstation = *workstation;
    record.machineId = *machine;
    record.bootId = *boot;
    record.token = *token;
    return record;
}

} // namespace platform::db
