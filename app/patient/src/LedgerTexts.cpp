#include "app/patient/LedgerTexts.h"

#include <charconv>

namespace ledger_text {

namespace {

// Reads one unsigned or signed number up to `end`; advances `at` past it and
// one blank after it.
template <class Number>
bool TakeNumber(const char*& at, const char* end, Number& value, char after)
{
    const auto [next, ec] = std::from_chars(at, end, value);
    if (ec != std::errc() || next == end || *next != after) return false;
    at = next + 1;
    return true;
}

// Reads "<seconds>.<nanoseconds> ".
bool TakeTime(const char*& at, const char* end, std::timespec& time)
{
    std::int64_t seconds = 0;
    long nanoseconds = 0;
    if (!TakeNumber(at, end, seconds, '.') || !TakeNumber(at, end, nanoseconds, ' ') || nanoseconds < 0 ||
        nanoseconds > 999999999)
        return false;
    time.tv_sec = static_cast<std::time_t>(seconds);
    time.tv_nsec = nanoseconds;
    return true;
}

// Reads "<digest> ": 64 lower-case hex digits.
bool TakeDigest(const char*& at, const char* end, std::string& digest)
{
    constexpr std::size_t kLength = 64;
    if (static_cast<std::size_t>(end - at) <= kLength || at[kLength] != ' ') return false;
    const std::string_view text(at, kLength);
    if (text.find_first_not_of("0123456789abcdef") != std::string_view::npos) return false;
    digest.assign(text);
    at += kLength + 1;
    return true;
}

} // namespace

bool IsHex(std::string_view text) { return text.find_first_not_of("0123456789abcdef") == std::string_view::npos; }

namespace {

bool IsPatientState(std::string_view state)
{
    if (state.size() == 1) return std::string_view("tsdog").find(state[0]) != std::string_view::npos;
    // Failed with the short digest of the failure; being taken by an owner.
    return (state.size() == 9 && state[0] == AutoImportLedger::kFailed && ledger_text::IsHex(state.substr(1))) ||
           (state.size() == 17 && state[0] == AutoImportLedger::kTaking && ledger_text::IsHex(state.substr(1)));
}

} // namespace


// A path text: "<i|d|I|D> <size> <time> <time> [<digest> ]<path>".
bool ReadPath(const std::string& text, std::string& path, AutoImportLedger::Entry& entry)
{
    if (text.size() < 2 || std::string_view("IDid").find(text[0]) == std::string_view::npos || text[1] != ' ')
        return false;
    const bool older = text[0] == 'I' || text[0] == 'D';
    const char* at = text.data() + 2;
    const char* end = text.data() + text.size();
    entry.damaged = text[0] == 'D' || text[0] == 'd';
    if (!TakeNumber(at, end, entry.file.size, ' ') || !TakeTime(at, end, entry.file.time) ||
        !TakeTime(at, end, entry.file.changed) || (!older && !TakeDigest(at, end, entry.digest)) || at == end)
        return false;
    path.assign(at, end);
    return true;
}

// A bytes text: "b <size> <digest> <i|d|states>".
bool ReadBytes(const std::string& text, std::string& digest, AutoImportLedger::Bytes& taken)
{
    if (text.size() < 2 || text[0] != 'b' || text[1] != ' ') return false;
    const char* at = text.data() + 2;
    const char* end = text.data() + text.size();
    if (!TakeNumber(at, end, taken.size, ' ') || !TakeDigest(at, end, digest) || at == end) return false;
    const std::string_view states(at, static_cast<std::size_t>(end - at));
    if (states == "i" || states == "d") {
        taken.damaged = states == "d";
        return true;
    }
    for (std::size_t from = 0; from <= states.size();) {
        const std::size_t comma = std::min(states.find(',', from), states.size());
        const std::string_view state = states.substr(from, comma - from);
        if (!IsPatientState(state)) return false;
        taken.patients.emplace_back(state);
        from = comma + 1;
    }
    if (taken.Done()) taken.patients.clear();
    return true;
}

// A patient text: "p <t|s|d> <digest>".
bool ReadPatient(const std::string& text, std::string& digest, char& state)
{
    constexpr std::size_t kLength = 64;
    if (text.size() != 4 + kLength || text[0] != 'p' || text[1] != ' ' || text[3] != ' ' ||
        std::string_view("tsd").find(text[2]) == std::string_view::npos || !IsHex(std::string_view(text).substr(4)))
        return false;
    digest = text.substr(4);
    state = text[2];
    return true;
}

// A claim text: "<c|h> <owner|-> <digest>" (an owner by hand gives nothing back by "h -").
bool ReadClaim(const std::string& text, std::string& digest, std::string& owner, bool& byHand)
{
    constexpr std::size_t kLength = 64, kOwner = 16;
    if (text.size() < 4 || (text[0] != 'c' && text[0] != 'h') || text[1] != ' ') return false;
    byHand = text[0] == 'h';
    const std::size_t blank = text.find(' ', 2);
    if (blank == std::string::npos || text.size() != blank + 1 + kLength) return false;
    const std::string_view who = std::string_view(text).substr(2, blank - 2);
    if ((who != "-" || byHand) && (who.size() != kOwner || !IsHex(who))) return false;
    const std::string_view data = std::string_view(text).substr(blank + 1);
    if (!IsHex(data)) return false;
    digest.assign(data);
    owner = who == "-" ? std::string() : std::string(who);
    return true;
}

namespace {

// Ends the digest of a text that names an owner by hand: no data's digest
// (a SHA-256) ends in 192 bits chosen beforehand.
constexpr std::string_view kHandOwnerTag = "0000000000000000000000000000000068616e64206f776e";
// Ends the digest of a text that names the notes' version checked (128 bits).
constexpr std::string_view kNotesCheckedTag = "0000000000000000636865636b656421";
// End the digests of texts naming bytes to look at again, and data forgotten (128 bits each).
constexpr std::string_view kLookAgainTag = "0000000000006c6f6f6b20616761696e";
constexpr std::string_view kForgottenTag = "00000000000000666f72676f7474656e";

// A claim given back on a digest that ends in `tag`: what the digest holds before it.
bool ReadTagged(const std::string& text, std::string_view tag, std::string& head)
{
    std::string digest, given;
    bool byHand = false;
    if (!ReadClaim(text, digest, given, byHand) || byHand || !given.empty() ||
        std::string_view(digest).substr(digest.size() - tag.size()) != tag)
        return false;
    head = digest.substr(0, digest.size() - tag.size());
    return true;
}

} // namespace

bool ReadHandOwner(const std::string& text, std::string& owner) { return ReadTagged(text, kHandOwnerTag, owner); }

std::string HandOwnerText(const std::string& owner) { return ClaimText(owner + std::string(kHandOwnerTag), {}); }

bool ReadNotesChecked(const std::string& text, std::string& version)
{
    return ReadTagged(text, kNotesCheckedTag, version);
}

std::string NotesCheckedText(const std::string& version)
{
    return ClaimText(version + std::string(kNotesCheckedTag), {});
}

bool ReadLookAgain(const std::string& text, std::string& head) { return ReadTagged(text, kLookAgainTag, head); }

bool ReadForgotten(const std::string& text, std::string& head) { return ReadTagged(text, kForgottenTag, head); }

std::string LookAgainText(const std::string& head) { return ClaimText(head + std::string(kLookAgainTag), {}); }

std::string ForgottenText(const std::string& head) { return ClaimText(head + std::string(kForgottenTag), {}); }

std::string HeadOf(const std::string& digest) { return digest.substr(0, 32); }

bool ReadsBack(const std::string& text)
{
    std::string key, owner;
    AutoImportLedger::Entry entry;
    AutoImportLedger::Bytes bytes;
    char state = 0;
    bool byHand = false;
    return ReadPath(text, key, entry) || ReadBytes(text, key, bytes) || ReadPatient(text, key, state) ||
           ReadClaim(text, key, owner, byHand);
}

std::string ClaimText(const std::string& digest, const std::string& owner)
{
    return "c " + (owner.empty() ? std::string("-") : owner) + ' ' + digest;
}

std::string PathText(const std::string& path, const AutoImportLedger::Entry& entry)
{
    const auto time = [](const std::timespec& t) {
        return std::to_string(t.tv_sec) + '.' + std::to_string(t.tv_nsec) + ' ';
    };
    // An entry without digest keeps the older form, which has no field for it.
    const bool older = entry.digest.empty();
    const char* kind = older ? (entry.damaged ? "D " : "I ") : (entry.damaged ? "d " : "i ");
    return kind + std::to_string(entry.file.size) + ' ' + time(entry.file.time) + time(entry.file.changed) +
           (older ? "" : entry.digest + ' ') + path;
}

std::string BytesText(const std::string& digest, const AutoImportLedger::Bytes& taken)
{
    std::string states;
    for (const std::string& state : taken.patients) states += (states.empty() ? "" : ",") + state;
    if (taken.damaged || states.empty()) states = taken.damaged ? "d" : "i";
    return "b " + std::to_string(taken.size) + ' ' + digest + ' ' + states;
}

std::string PatientText(const std::string& digest, char state) { return std::string("p ") + state + ' ' + digest; }

// A text as one line of the journal: a file's name may hold line ends.
std::string AsLine(const std::string& text)
{
    std::string line;
    line.reserve(text.size() + 1);
    for (char c : text) {
        if (c == '\\')
            line += "\\\\";
        else if (c == '\n')
            line += "\\n";
        else
            line += c;
    }
    return line += '\n';
}

// The text of a line of the journal; a backslash before anything else stays.
std::string FromLine(std::string_view line)
{
    std::string text;
    text.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '\\' || line[i + 1] == 'n')) {
            text += line[++i] == 'n' ? '\n' : '\\';
            continue;
        }
        text += line[i];
    }
    return text;
}

} // namespace ledger_text
