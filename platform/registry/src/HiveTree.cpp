/*
 * Turns the text of a hive file into a tree of keys and values and back, and holds the name
 * lookups that changes to the tree use. ParseHive goes line by line: key lines walk or build nodes
 * through FileChild, value lines go through ParseValueLine and its LineReader. SerializeHive walks
 * the tree through AppendNode and AppendValue. The two directions must be changed together,
 * because what is written here is parsed again later. Children stay sorted by CompareNames, which
 * the inserts need for their binary search, while values stay in the order they were added.
 */
#include "HiveTree.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <set>

#include "platform/text/CaseFold.h"

namespace platform::registry {

namespace {

// ParseHive compares the first line with this exactly, so a changed text here makes every existing
// hive file count as damaged.
constexpr std::string_view kHeader = "Beacon Registry 1";

// Type tags of the friendly forms.
struct TypeTag {
    DWORD type;
    std::string_view tag;
};
constexpr TypeTag kTags[] = {{1, "sz"}, {2, "expand"}, {4, "dword"}, {3, "hex"}, {7, "multi"}};

// Escapes whatever would end the line or the quotes, using the escapes LineReader::Quoted undoes.
// Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable in the file.
void AppendQuoted(std::string& out, std::string_view text)
{
    out.push_back('"');
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        switch (ch) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                // Room for the backslash, the x, two digits and the terminating zero; byte 1
                // becomes \x01.
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02x", c);
                out += hex;
            } else {
                out.push_back(ch);
            }
        }
    }
    out.push_back('"');
}

void AppendHex(std::string& out, std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size(); ++i) {
        char hex[4];
        // Without the cast, a byte such as 0xFF would be sign-extended where char is signed and no
        // longer print as two digits.
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(bytes[i]));
        if (i) out.push_back(',');
        out += hex;
    }
}

// Splits REG_MULTI_SZ data into its texts when it is the form the "multi:"
// line reads back (each text non-empty and followed by a zero, then one more
// zero; a lone zero for no text); false for any other bytes, which a file
// may give as hex(7).
bool MultiParts(std::string_view data, std::vector<std::string_view>& parts)
{
    parts.clear();
    if (data.empty() || data.back() != '\0') return false;
    // Takes off the final extra zero, so that each text left ends with its own: a 0 b 0 0 becomes
    // a 0 b 0 and yields "a" and "b". From a 0 just "a" is left, with no zero after it, and the
    // form is refused.
    data.remove_suffix(1);
    while (!data.empty()) {
        const size_t zero = data.find('\0');
        if (zero == 0 || zero == std::string_view::npos) return false;
        parts.push_back(data.substr(0, zero));
        data.remove_prefix(zero + 1);
    }
    return true;
}

// The form that can carry any type and any bytes, used when no friendlier one would read back the
// same. Type 11 with bytes 1 and 2 becomes hex(11):01,02.
void AppendTypedHex(std::string& out, DWORD type, std::string_view bytes)
{
    out += "hex(" + std::to_string(type) + "):";
    AppendHex(out, bytes);
}

void AppendValue(std::string& out, const RegValue& v)
{
    if (v.name.empty())
        out += "@";
    else
        AppendQuoted(out, v.name);
    out += "=";
    switch (v.type) {
    case 1:
    case 2:
        // A text holding a zero (given as bytes in the file) keeps its bytes,
        // with the terminating zero the reader takes off again.
        if (v.data.find('\0') != std::string::npos) {
            // Data 61 00 is written as 61,00,00; the reader drops one zero and has 61 00 again.
            // Without the added zero it would lose one of the data's own.
            AppendTypedHex(out, v.type, v.data + '\0');
            break;
        }
        out += v.type == 1 ? "sz:" : "expand:";
        AppendQuoted(out, v.data);
        break;
    case 4:
        if (v.data.size() == 4) {
            DWORD d = 0;
            // The data holds the lowest byte first, so the loop starts at the last one: 02 01 00
            // 00 becomes dword:00000102. Data of another size cannot take this form and is written
            // as hex(4).
            for (int i = 3; i >= 0; --i) d = (d << 8) | static_cast<unsigned char>(v.data[static_cast<size_t>(i)]);
            char hex[16];
            std::snprintf(hex, sizeof hex, "dword:%08x", d);
            out += hex;
            break;
        }
        AppendTypedHex(out, v.type, v.data);
        break;
    case 3:
        out += "hex:";
        AppendHex(out, v.data);
        break;
    case 7: {
        std::vector<std::string_view> parts;
        if (!MultiParts(v.data, parts)) {
            AppendTypedHex(out, v.type, v.data); // empty texts or no final zeros: kept as they are
            break;
        }
        out += "multi:";
        bool first = true;
        for (std::string_view part : parts) {
            if (!first) out += ",";
            first = false;
            AppendQuoted(out, part);
        }
        break;
    }
    default: AppendTypedHex(out, v.type, v.data);
    }
    out += "\n";
}

void AppendNode(std::string& out, const RegNode& node, const std::string& path, bool isRoot)
{
    // Every key below the root gets a line even without values, or an empty key would vanish on
    // the next read. The root gets one, "[]", when it holds values; the reader takes that empty
    // path as the root.
    if (!isRoot || !node.values.empty()) {
        out += "\n[" + path + "]\n";
        for (const RegValue& v : node.values) AppendValue(out, v);
    }
    for (const auto& child : node.children)
        AppendNode(out, *child, isRoot ? child->name : path + "\\" + child->name, false);
}

// A cursor over one line of the file.
class LineReader {
public:
    explicit LineReader(std::string_view line) : s_(line) {}
    bool AtEnd() const { return i_ >= s_.size(); }
    std::string_view Rest() const { return s_.substr(i_); }
    bool Take(char c)
    {
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    // Like Take, this leaves the cursor where it was when the word does not match, so
    // ParseValueLine can try one form after another. Quoted and HexBytes may stop midway, and a
    // line they refuse is given up.
    bool TakeWord(std::string_view word)
    {
        if (s_.substr(i_, word.size()) == word) {
            i_ += word.size();
            return true;
        }
        return false;
    }
    bool Quoted(std::string& out)
    {
        out.clear();
        if (!Take('"')) return false;
        while (i_ < s_.size()) {
            char c = s_[i_++];
            if (c == '"') return true;
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            // A backslash at the very end has nothing to escape; the check keeps the next read
            // inside the line.
            if (i_ >= s_.size()) return false;
            char e = s_[i_++];
            switch (e) {
            case '\\': out.push_back('\\'); break;
            case '"': out.push_back('"'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'x': {
                unsigned v = 0;
                // The parse stops at the first character that is no hex digit, so its end is
                // compared too: "4g" would otherwise pass as 4.
                if (i_ + 2 > s_.size() ||
                    std::from_chars(s_.data() + i_, s_.data() + i_ + 2, v, 16).ptr != s_.data() + i_ + 2)
                    return false;
                out.push_back(static_cast<char>(v));
                i_ += 2;
                break;
            }
            default: return false;
            }
        }
        return false;
    }
    bool HexBytes(std::string& out)
    {
        out.clear();
        // Nothing after the colon means a value with no data. Once a comma is taken another byte
        // must follow, so "01," is refused.
        if (AtEnd()) return true;
        for (;;) {
            unsigned v = 0;
            if (i_ + 2 > s_.size() ||
                std::from_chars(s_.data() + i_, s_.data() + i_ + 2, v, 16).ptr != s_.data() + i_ + 2)
                return false;
            out.push_back(static_cast<char>(v));
            i_ += 2;
            if (AtEnd()) return true;
            if (!Take(',')) return false;
        }
    }
    bool Number(DWORD& v, int base)
    {
        // A number too large for a DWORD fails here as well, rather than wrapping round to some
        // other type.
        auto r = std::from_chars(s_.data() + i_, s_.data() + s_.size(), v, base);
        if (r.ec != std::errc() || r.ptr == s_.data() + i_) return false;
        i_ = static_cast<size_t>(r.ptr - s_.data());
        return true;
    }

private:
    std::string_view s_;
    size_t i_ = 0;
};

// Reads name, equals sign and one of the typed forms. On false `v` may be half filled, and the
// caller drops it.
bool ParseValueLine(std::string_view line, RegValue& v)
{
    LineReader r(line);
    if (r.Take('@'))
        v.name.clear();
    else if (!r.Quoted(v.name) || v.name.empty())
        return false;
    if (!r.Take('=')) return false;
    bool isSz = r.TakeWord("sz:");
    if (isSz || r.TakeWord("expand:")) {
        v.type = isSz ? 1 : 2;
        // Text after the closing quote is an error, and so is a zero written as \x00: such data
        // has to come as hex(1) or hex(2), the way AppendValue writes it.
        return r.Quoted(v.data) && r.AtEnd() && v.data.find('\0') == std::string::npos;
    }
    if (r.TakeWord("dword:")) {
        DWORD d = 0;
        // Checked as text first, since the number parse alone would accept "1" or stop early in
        // "0000001g". Eight digits also always fit the four bytes.
        std::string_view digits = r.Rest();
        if (digits.size() != 8 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos ||
            !r.Number(d, 16))
            return false;
        v.type = 4;
        v.data.assign({static_cast<char>(d & 0xFF), static_cast<char>((d >> 8) & 0xFF),
                       static_cast<char>((d >> 16) & 0xFF), static_cast<char>(d >> 24)});
        return true;
    }
    if (r.TakeWord("hex:")) {
        v.type = 3;
        return r.HexBytes(v.data);
    }
    if (r.TakeWord("multi:")) {
        v.type = 7;
        v.data.clear();
        std::string part;
        while (!r.AtEnd()) {
            // An empty text is refused because its zero would look like the end of the list.
            // "a","b" becomes a 0 b 0 and the line below the loop adds the last zero; a bare
            // "multi:" gives that lone zero.
            if (!r.Quoted(part) || part.empty() || part.find('\0') != std::string::npos) return false;
            v.data += part;
            v.data.push_back('\0');
            if (!r.AtEnd() && !r.Take(',')) return false;
        }
        v.data.push_back('\0');
        return true;
    }
    if (r.TakeWord("hex(")) {
        DWORD type = 0;
        // Types that have a friendly form are accepted here too, and change form on the next
        // write: hex(4):01,00,00,00 comes back out as dword:00000001.
        if (!r.Number(type, 10) || !r.Take(')') || !r.Take(':')) return false;
        v.type = type;
        if (!r.HexBytes(v.data)) return false;
        // A text's bytes may end with its terminating zero, which the hive
        // does not keep (a query adds it).
        if ((type == 1 || type == 2) && !v.data.empty() && v.data.back() == '\0') v.data.pop_back();
        return true;
    }
    return false;
}

// Whether `name` repeats `listed` in a file: the same name by the comparison
// of the program that wrote older files, which ignored the case of ASCII
// letters only. Names alike only by Unicode case folding ("Müller",
// "MÜLLER") were two names then.
bool Repeats(std::string_view listed, std::string_view name)
{
    // Compares byte by byte without the locale, so the bytes of other letters must match exactly.
    // The sizes are compared first because std::equal reads as many bytes of `name` as `listed`
    // has.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return listed.size() == name.size() &&
           std::equal(listed.begin(), listed.end(), name.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The child a key path in a file names: the one spelt so, else one the file
// cannot tell from it; a name alike to others only beyond ASCII case gets a
// node of its own, after them, so that lookups still find the first listed.
RegNode& FileChild(RegNode& node, std::string_view name)
{
    for (const auto& c : node.children)
        if (Repeats(c->name, name)) return *c;
    // AddChild returns a node whose name is equal under case folding, which would merge two keys
    // the file lists apart; it is called just when no such node exists.
    if (!node.Child(name)) return node.AddChild(name);
    auto child = std::make_unique<RegNode>();
    child->name = std::string(name);
    // upper_bound goes past all equal names, where AddChild's lower_bound would stop before them
    // and put the newcomer in front of the first listed.
    auto at = std::upper_bound(
        node.children.begin(), node.children.end(), name,
        [](std::string_view n, const std::unique_ptr<RegNode>& c) { return CompareNames(n, c->name) < 0; });
    return **node.children.insert(at, std::move(child));
}

} // namespace

bool NamesEqual(std::string_view a, std::string_view b) { return CompareNames(a, b) == 0; }

// Both the equality used by lookups and the order of children come from this one comparison, so
// that they cannot disagree.
int CompareNames(std::string_view a, std::string_view b) { return text::CompareFolded(a, b, text::FoldCase); }

// Returns the first match, which matters where a file listed names that differ beyond ASCII case.
RegNode* RegNode::Child(std::string_view childName) const
{
    for (const auto& c : children)
        if (NamesEqual(c->name, childName)) return c.get();
    return nullptr;
}

// An existing child is returned with its old spelling. Nodes are owned through pointers, so the
// reference stays good when siblings are inserted later.
RegNode& RegNode::AddChild(std::string_view childName)
{
    if (RegNode* existing = Child(childName)) return *existing;
    auto node = std::make_unique<RegNode>();
    node->name = std::string(childName);
    auto at = std::lower_bound(
        children.begin(), children.end(), childName,
        [](const std::unique_ptr<RegNode>& c, std::string_view n) { return CompareNames(c->name, n) < 0; });
    return **children.insert(at, std::move(node));
}

// Matches as Child does, so it removes the very node a lookup just returned, together with
// everything below it.
bool RegNode::RemoveChild(std::string_view childName)
{
    auto it = std::find_if(children.begin(), children.end(),
                           [&](const std::unique_ptr<RegNode>& c) { return NamesEqual(c->name, childName); });
    if (it == children.end()) return false;
    children.erase(it);
    return true;
}

// The pointer leads into `values`, so use it before values are added or removed.
RegValue* RegNode::Value(std::string_view valueName)
{
    for (RegValue& v : values)
        if (NamesEqual(v.name, valueName)) return &v;
    return nullptr;
}

const RegValue* RegNode::Value(std::string_view valueName) const
{
    return const_cast<RegNode*>(this)->Value(valueName);
}

// On failure `root` is left empty, never half read, and `failure` tells the line and the reason. A
// header with nothing after it is a valid empty hive.
bool ParseHive(std::string_view text, RegNode& root, HiveParseFailure& failure)
{
    root = RegNode{};
    RegNode* current = nullptr;
    // Keys are told apart by node address, which holds while parsing because inserting a sibling
    // does not move existing nodes.
    std::set<const RegNode*> listed;
    bool headerSeen = false;
    size_t lineNo = 0;
    auto fail = [&](const char* what) {
        failure = {std::max<size_t>(lineNo, 1), what};
        root = RegNode{};
        return false;
    };
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // For a last line without a newline this passes the end of the text and stops the loop.
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!headerSeen) {
            if (line != kHeader) return fail("not a Beacon registry file (first line must be \"Beacon Registry 1\")");
            headerSeen = true;
            continue;
        }
        // Comment and blank lines are not kept in the tree, so the next write of the file leaves
        // them out.
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            // A lone "[" fails here too, so the line has at least two characters when the brackets
            // are cut off below.
            if (line.back() != ']') return fail("key line without closing ']'");
            std::string_view path = line.substr(1, line.size() - 2);
            RegNode* node = &root;
            // For [A\B] the first round reaches or makes A, the second B below it. Parents need no
            // line of their own.
            while (!path.empty()) {
                size_t slash = path.find('\\');
                std::string_view name = path.substr(0, slash);
                if (name.empty()) return fail("empty key name in key path");
                node = &FileChild(*node, name);
                path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
            }
            // A key made just as a parent is not in the set yet, so [A] may follow [A\B], while
            // [a] after [A] is refused.
            if (!listed.insert(node).second) return fail("key listed twice");
            current = node;
            continue;
        }
        if (current == nullptr) return fail("value before the first key line");
        RegValue v;
        if (!ParseValueLine(line, v)) return fail("malformed value line");
        // Compared as the file format does, not with NamesEqual: names alike only beyond ASCII
        // case both stay, and RegNode::Value finds the first.
        for (const RegValue& listedValue : current->values)
            if (Repeats(listedValue.name, v.name)) return fail("value listed twice in one key");
        current->values.push_back(std::move(v));
    }
    if (!headerSeen) return fail("empty file, not a Beacon registry file");
    failure = {};
    return true;
}

// The same tree always gives the same text, which lets a flush compare it with the file's content
// and skip the write when nothing differs.
std::string SerializeHive(const RegNode& root)
{
    std::string out(kHeader);
    out += "\n";
    AppendNode(out, root, "", true);
    return out;
}

} // namespace platform::registry
