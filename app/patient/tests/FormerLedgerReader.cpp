/*
 * Replays a journal of text lines into three pieces of state: settled patients' data, open claims
 * and texts that match no known form. Read splits the file into lines, undoes their escapes and
 * hands each to ReadText, which applies them in file order, so a later line acts on what earlier
 * ones left. PassedOver and DifferencesFrom only query that state, so they mean something only
 * after a Read that returned true.
 */
#include "FormerLedgerReader.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <regex>
#include <utility>
#include <sstream>

namespace {

// The texts it knows, whole. Times are "<seconds>.<nanoseconds>"; a path
// text of the older form has no digest.
const std::string kTime = R"(-?[0-9]+\.[0-9]{1,9})";
const std::string kState = "(?:[tsdog]|f[0-9a-f]{8}|g[0-9a-f]{16})";
// [\s\S] stands in for the dot, which does not match a line break, since an unescaped path may
// hold one. The patterns are built from kTime and kState, so those must stay defined above them.
const std::regex kPath("(?:[id] [0-9]+ " + kTime + ' ' + kTime + " [0-9a-f]{64} |[ID] [0-9]+ " + kTime + ' ' + kTime +
                       R"( )[\s\S]+)");
const std::regex kBytes("b [0-9]+ [0-9a-f]{64} (?:i|d|" + kState + "(?:," + kState + ")*)");
const std::regex kPatient("p ([tsd]) ([0-9a-f]{64})");
// A dash in place of the 16 digits names no owner and gives the claim up.
const std::regex kClaim("c (-|[0-9a-f]{16}) ([0-9a-f]{64})");
const std::regex kHead("Beacon automatic import record 1(?: [0-9a-f]{32})?");

// A backslash escapes a line end and itself; before anything else it stays.
std::string FromLine(const std::string& line)
{
    // Pairs are taken from the left: backslash, backslash, n gives a backslash and the letter n,
    // not a line break. A lone backslash at the end of the line has no partner and is kept.
    std::string text;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '\\' || line[i + 1] == 'n')) {
            text += line[++i] == 'n' ? '\n' : '\\';
            continue;
        }
        text += line[i];
    }
    return text;
}

} // namespace

bool FormerLedgerReader::Read(const std::string& path)
{
    // Cleared before the file is opened, so a Read that fails leaves nothing of an earlier journal
    // behind.
    damaged_.clear();
    patients_.clear();
    claims_.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string data = whole.str();
    if (data.empty()) return false;
    // Whole lines only: a last one without end is an append that did not end.
    bool first = true;
    for (std::size_t at = 0, end; (end = data.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = data.substr(at, end - at);
        // Only the first line may be the head. The same text further down goes to ReadText and
        // counts as damaged, while a first line that is no head is read as an ordinary text.
        if (std::exchange(first, false) && std::regex_match(line, kHead)) continue;
        ReadText(FromLine(line));
    }
    return true;
}

void FormerLedgerReader::ReadText(const std::string& text)
{
    std::smatch found;
    // Texts of paths and bytes are recognised only so that they do not count as damaged; nothing
    // of them is kept.
    if (std::regex_match(text, kPath) || std::regex_match(text, kBytes)) return;
    if (std::regex_match(text, found, kPatient)) {
        // The state first recorded stays; settled data are claimed by no one.
        patients_.emplace(found[2], found[1].str()[0]);
        claims_.erase(found[2]);
        return;
    }
    if (std::regex_match(text, found, kClaim)) {
        // A claim on data already settled is dropped, whatever its owner. Otherwise the latest
        // claim wins: "c" lines by two owners for one digest leave the second.
        if (found[1] == "-" || patients_.count(found[2]))
            claims_.erase(found[2]);
        else
            claims_[found[2]] = found[1];
        return;
    }
    // Kept whole, because PassedOver searches the text for digests.
    damaged_.push_back(text);
}

std::set<std::string> FormerLedgerReader::PassedOver() const
{
    std::set<std::string> passed;
    for (const auto& [data, state] : patients_)
        if (state == 's') passed.insert(data);
    // Each word of 64 hex digits a damaged text holds, in either case, that is not settled yet.
    for (const std::string& text : damaged_)
        for (std::size_t from = 0; from < text.size();) {
            // Without a further separator find_first_of gives npos, which min turns into the
            // text's end; from then passes the size and the loop stops. Two separators in a row
            // give an empty word, which the length test rejects.
            const std::size_t blank = std::min(text.find_first_of(" \t,", from), text.size());
            std::string word = text.substr(from, blank - from);
            // Lower case makes a digest written in capitals equal to the keys of patients_. The
            // unsigned char parameter matters, as tolower is undefined for negative values.
            std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
            if (word.size() == 64 && word.find_first_not_of("0123456789abcdef") == std::string::npos &&
                !patients_.count(word))
                passed.insert(word);
            from = blank + 1;
        }
    return passed;
}

std::vector<std::string> FormerLedgerReader::DifferencesFrom(const AutoImportLedger& ledger,
                                                             const std::vector<std::string>& data) const
{
    std::vector<std::string> differences;
    for (const std::string& one : data) {
        const auto settled = patients_.find(one);
        // Data not settled here count as state 0, and below data without a claim as an empty
        // owner, to be compared with what the ledger returns for them.
        const char state = settled == patients_.end() ? 0 : settled->second;
        if (state != ledger.FindPatient(one))
            differences.push_back(one + " settled '" + std::string(1, state) + "' there, '" +
                                  std::string(1, ledger.FindPatient(one)) + "' here");
        const auto claimed = claims_.find(one);
        const std::string owner = claimed == claims_.end() ? std::string() : claimed->second;
        if (owner != ledger.DataClaim(one))
            differences.push_back(one + " claimed by '" + owner + "' there, '" + ledger.DataClaim(one) + "' here");
    }
    // This check covers data beyond the list given, but one way only: data passed over by the
    // ledger alone show up just when they are in `data`.
    for (const std::string& passed : PassedOver())
        if (ledger.FindPatient(passed) != AutoImportLedger::kPassed)
            differences.push_back(passed + " passed over there, not here");
    return differences;
}
