/*
 * Runs registrar scripts, which describe registry keys and values as nested blocks, to register or
 * unregister a module. Run substitutes the %NAME% replacements, Tokenize splits the text, Parser
 * builds a tree of Root and Key, and Executor walks that tree against the registry. Parsing
 * finishes before the registry is touched, so a malformed script changes nothing. Executor works
 * with Win32 error codes; Apply turns them into an HRESULT and undoes a failed registration, while
 * the message ends up in error_. Scripts come as strings or from a module's resources.
 */
#include "platform/com/Registrar.h"

#include "platform/com/ModuleResources.h"
#include "platform/registry/RegBatch.h"
#include "platform/registry/RegKey.h"

#include <cctype>
#include <charconv>
#include <memory>
#include <stdexcept>
#include <vector>

namespace platform::com {

namespace {

using registry::RegKey;

std::string Upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Script keywords and root key names match in either case.
bool Is(std::string_view word, std::string_view keyword) { return Upper(word) == Upper(keyword); }

// A malformed script.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// `quoted` keeps a string such as '{' or 'val' from being taken as punctuation or a keyword, and
// `line` is where the token starts, for error messages.
struct Token {
    std::string text;
    bool quoted;
    int line;
};

// `data` holds the raw bytes, terminators included, so Set can pass its size straight on.
struct Value {
    DWORD type = REG_SZ;
    std::string data; // as RegSetValueEx takes it
};

// NoRemove keeps the key when unregistering, ForceRemove deletes the whole tree before registering
// and again on unregistering, and Delete removes the tree on registering and does nothing on
// unregistering. A Normal key goes on unregistering once it is empty.
struct Key {
    enum class Mode { Normal, NoRemove, ForceRemove, Delete } mode = Mode::Normal;
    std::string name;
    bool hasDefault = false;
    Value defaultValue;
    std::vector<std::pair<std::string, Value>> values; // `val` lines
    std::vector<Key> children;
};

struct Root {
    HKEY hkey;
    std::vector<Key> keys;
};

// Bare words end only at white space or a quote, so braces and "=" must stand apart: `CLSID {`
// gives two tokens, `CLSID{` one.
std::vector<Token> Tokenize(std::string_view text)
{
    std::vector<Token> tokens;
    int line = 1;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\n') ++line;
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (c == '\'') {
            std::string s;
            int startLine = line;
            ++i;
            for (;;) {
                if (i >= text.size())
                    throw ScriptError("line " + std::to_string(startLine) + ": string not closed by a quote");
                if (text[i] == '\'') {
                    // A doubled quote stands for one quote inside a string: 'it''s' yields it's.
                    if (i + 1 < text.size() && text[i + 1] == '\'') {
                        s.push_back('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                // Strings may span lines; counting here keeps later line numbers right.
                if (text[i] == '\n') ++line;
                s.push_back(text[i++]);
            }
            tokens.push_back({s, true, startLine});
            continue;
        }
        size_t start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])) && text[i] != '\'') ++i;
        tokens.push_back({std::string(text.substr(start, i - start)), false, line});
    }
    return tokens;
}

// Recursive descent over the tokens. Before failing on a token already taken, methods step pos_
// back so that Fail names that token and its line.
class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : t_(std::move(tokens)) {}

    std::vector<Root> Script()
    {
        std::vector<Root> roots;
        while (!AtEnd()) {
            const Token& name = Next("a root key");
            Root root{RootKey(name), {}};
            // An unclosed block ends the loop below too, since KeyItem fails at the end of the
            // script.
            Expect("{");
            while (!Peek("}")) root.keys.push_back(KeyItem(nullptr));
            Expect("}");
            roots.push_back(std::move(root));
        }
        return roots;
    }

private:
    bool AtEnd() const { return pos_ >= t_.size(); }
    bool Peek(std::string_view punct) const { return !AtEnd() && !t_[pos_].quoted && t_[pos_].text == punct; }
    [[noreturn]] void Fail(const std::string& what) const
    {
        int line = AtEnd() ? (t_.empty() ? 1 : t_.back().line) : t_[pos_].line;
        throw ScriptError("line " + std::to_string(line) + ": " + what +
                          (AtEnd() ? " (end of script)" : " (found \"" + t_[pos_].text + "\")"));
    }
    const Token& Next(const char* what)
    {
        if (AtEnd()) Fail(std::string("expected ") + what);
        return t_[pos_++];
    }
    void Expect(std::string_view punct)
    {
        if (!Peek(punct)) Fail("expected \"" + std::string(punct) + "\"");
        ++pos_;
    }
    bool IsPunct(const Token& t) const { return !t.quoted && (t.text == "{" || t.text == "}" || t.text == "="); }

    HKEY RootKey(const Token& t)
    {
        struct Name {
            const char* shortName;
            const char* longName;
            HKEY key;
        };
        const Name names[] = {{"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
                              {"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                              {"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE}};
        for (const Name& n : names)
            if (!t.quoted && (Is(t.text, n.shortName) || Is(t.text, n.longName))) return n.key;
        --pos_;
        Fail("unknown root key");
    }

    std::string Name(const char* what)
    {
        const Token& t = Next(what);
        // A backslash is refused, so each key level needs its own block; a quoted brace is allowed
        // as a name.
        if (IsPunct(t) || t.text.empty() || t.text.find('\\') != std::string::npos) {
            --pos_;
            Fail(std::string("expected ") + what);
        }
        return t.text;
    }

    Value TypedValue()
    {
        const Token& type = Next("a value type");
        Value v;
        if (type.quoted || type.text.size() != 1) {
            --pos_;
            Fail("expected a value type s, e, d, b or m");
        }
        char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(type.text[0])));
        if (kind == 's' || kind == 'e') {
            v.type = kind == 's' ? REG_SZ : REG_EXPAND_SZ;
            v.data = Next("a string value").text;
            // The registry counts the terminator as part of a string, so 'abc' is stored as 4
            // bytes.
            v.data.push_back('\0');
        } else if (kind == 'd') {
            const Token& t = Next("a number");
            std::string_view text = t.text;
            int base = 10;
            // The 0x prefix is cut off because from_chars does not accept it: 0x1F is read as 1F
            // in base 16 and gives 31.
            if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
                base = 16;
                text.remove_prefix(2);
            }
            DWORD d = 0;
            auto r = std::from_chars(text.data(), text.data() + text.size(), d, base);
            // The whole token must be one number in range: trailing characters, a sign or a value
            // too large for a DWORD all fail.
            if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) {
                --pos_;
                Fail("expected a DWORD number");
            }
            v.type = REG_DWORD;
            v.data.assign(reinterpret_cast<const char*>(&d), sizeof d);
        } else if (kind == 'b') {
            const Token& t = Next("hexadecimal bytes");
            v.type = REG_BINARY;
            if (t.text.size() % 2) {
                --pos_;
                Fail("binary value with an odd number of digits");
            }
            // Two digits make one byte: 0A1F becomes the bytes 0A and 1F.
            for (size_t i = 0; i < t.text.size(); i += 2) {
                unsigned byte = 0;
                auto r = std::from_chars(t.text.data() + i, t.text.data() + i + 2, byte, 16);
                // from_chars stops at the first character that is no digit, so 1G converts but
                // ends one short.
                if (r.ptr != t.text.data() + i + 2) {
                    --pos_;
                    Fail("binary value with a character that is no hexadecimal digit");
                }
                v.data.push_back(static_cast<char>(byte));
            }
        } else if (kind == 'm') {
            v.type = REG_MULTI_SZ;
            // The loop condition also steps over the comma, and only when one is there.
            do {
                const Token& t = Next("a quoted string");
                // An empty part would read as the end of the list, since a multi-string ends with
                // an empty string.
                if (!t.quoted || t.text.empty()) {
                    --pos_;
                    Fail("multi-string parts are non-empty quoted strings");
                }
                v.data += t.text;
                v.data.push_back('\0');
            } while (!AtEnd() && !t_[pos_].quoted && t_[pos_].text == "," && ++pos_);
            // Closes the list with a second terminator: 'a' , 'b' is stored as a, 0, b, 0, 0.
            v.data.push_back('\0');
        } else {
            --pos_;
            Fail("unknown value type");
        }
        return v;
    }

    Key KeyItem(Key* parent)
    {
        Key key;
        // An unquoted modifier word is taken as a modifier, so a key with such a name has to be
        // quoted; any other token is put back and read again by Name.
        const Token& first = Next("a key name");
        std::string word = first.text;
        if (!first.quoted && Is(word, "NoRemove"))
            key.mode = Key::Mode::NoRemove;
        else if (!first.quoted && Is(word, "ForceRemove"))
            key.mode = Key::Mode::ForceRemove;
        else if (!first.quoted && Is(word, "Delete"))
            key.mode = Key::Mode::Delete;
        else
            --pos_;
        key.name = Name("a key name");
        if (Peek("=")) {
            ++pos_;
            key.hasDefault = true;
            key.defaultValue = TypedValue();
        }
        if (Peek("{")) {
            ++pos_;
            while (!Peek("}")) {
                // An unquoted val starts a value; a subkey called val must be quoted.
                if (!AtEnd() && !t_[pos_].quoted && Is(t_[pos_].text, "val")) {
                    ++pos_;
                    std::string name = Name("a value name");
                    Expect("=");
                    key.values.emplace_back(name, TypedValue());
                } else {
                    key.children.push_back(KeyItem(&key));
                }
            }
            Expect("}");
        }
        (void)parent;
        return key;
    }

    std::vector<Token> t_;
    size_t pos_ = 0;
};

// Applies a parsed script to the registry.
class Executor {
public:
    explicit Executor(std::string& error) : error_(error) {}

    LONG Register(HKEY parent, const Key& key)
    {
        if (key.mode == Key::Mode::Delete) {
            LONG err = RegDeleteTree(parent, key.name.c_str());
            // A tree that is already gone is what Delete asks for, so that counts as success.
            return err == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : Note(err, key.name);
        }
        if (key.mode == Key::Mode::ForceRemove) {
            LONG err = RegDeleteTree(parent, key.name.c_str());
            if (err != ERROR_SUCCESS && err != ERROR_FILE_NOT_FOUND) return Note(err, key.name);
        }
        RegKey k;
        if (LONG err = k.Create(parent, key.name)) return Note(err, key.name);
        if (key.hasDefault)
            if (LONG err = Set(k, "", key.defaultValue)) return Note(err, key.name);
        for (const auto& [name, value] : key.values)
            if (LONG err = Set(k, name, value)) return Note(err, key.name + " value " + name);
        // Children are created through this key's handle, so the parent has to exist first. Their
        // errors were noted deeper down and are passed up as they are.
        for (const Key& child : key.children)
            if (LONG err = Register(k.Handle(), child)) return err;
        return ERROR_SUCCESS;
    }

    // Children go before the key, because outside ForceRemove a key is deleted only once it is
    // empty. Only values the script names are removed there, so anything others added keeps the
    // key alive.
    LONG Unregister(HKEY parent, const Key& key)
    {
        if (key.mode == Key::Mode::Delete) return ERROR_SUCCESS;
        if (key.mode == Key::Mode::ForceRemove) {
            LONG err = RegDeleteTree(parent, key.name.c_str());
            return err == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : Note(err, key.name);
        }
        RegKey k;
        LONG err = k.Open(parent, key.name, KEY_ALL_ACCESS);
        if (err == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS; // nothing of ours is there
        if (err) return Note(err, key.name);
        for (const Key& child : key.children)
            if (LONG e = Unregister(k.Handle(), child)) return e;
        // NoRemove returns before values are touched: the key, its default and its values all
        // stay, while its children were already handled.
        if (key.mode == Key::Mode::NoRemove) return ERROR_SUCCESS;
        for (const auto& value : key.values)
            if (LONG e = Missing(k.DeleteValue(value.first))) return Note(e, key.name + " value " + value.first);
        if (key.hasDefault)
            if (LONG e = Missing(k.DeleteValue(""))) return Note(e, key.name);
        DWORD subKeys = 0, values = 0;
        if (LONG e = RegQueryInfoKey(k.Handle(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values,
                                     nullptr, nullptr, nullptr, nullptr))
            return Note(e, key.name);
        // The handle is closed before its key is deleted by name through the parent.
        k.Close();
        if (subKeys == 0 && values == 0)
            if (LONG e = Missing(RegDeleteKey(parent, key.name.c_str()))) return Note(e, key.name);
        return ERROR_SUCCESS;
    }

private:
    // Absent items count as removed, so a partly registered script can be unregistered; the undo
    // in Apply relies on this.
    static LONG Missing(LONG err) { return err == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : err; }
    static LONG Set(RegKey& k, const std::string& name, const Value& v)
    {
        return RegSetValueEx(k.Handle(), name.c_str(), 0, v.type, reinterpret_cast<const BYTE*>(v.data.data()),
                             static_cast<DWORD>(v.data.size()));
    }
    LONG Note(LONG err, const std::string& where)
    {
        // Keeps the first message only; later failures, such as those in the undo pass, do not
        // replace it.
        if (err && error_.empty()) {
            error_ = "registry key \"" + where + "\": " + sys::Win32ErrorText(static_cast<DWORD>(err));
            if (!RegLastErrorText().empty()) error_ += " (" + RegLastErrorText() + ")";
        }
        return err;
    }
    std::string& error_;
};

// Registers or unregisters a parsed script; a failure while registering
// takes back what the script registered so far.
HRESULT Apply(const std::vector<Root>& roots, bool registering, std::string& error)
{
    Executor run(error);
    for (const Root& root : roots) {
        for (const Key& key : root.keys) {
            LONG err = registering ? run.Register(root.hkey, key) : run.Unregister(root.hkey, key);
            if (err) {
                if (registering) {
                    // The undo walks the whole script, not just the part reached, and its own
                    // errors are ignored; the code returned is the one that stopped registration.
                    Executor undo(error);
                    for (const Root& r : roots)
                        for (const Key& k : r.keys) undo.Unregister(r.hkey, k);
                }
                return HRESULT_FROM_WIN32(static_cast<DWORD>(err));
            }
        }
    }
    return S_OK;
}

} // namespace

void Registrar::AddReplacement(const std::string& name, const std::string& value)
{
    // Upper case here and in Run makes names ignore case; adding a name again replaces its value.
    replacements_[Upper(name)] = value;
}

HRESULT Registrar::StringRegister(std::string_view script) { return Run(script, true); }
HRESULT Registrar::StringUnregister(std::string_view script) { return Run(script, false); }

HRESULT Registrar::ResourceRegister(HMODULE module, unsigned id, std::string_view type)
{
    return RunResource(module, id, type, true);
}

HRESULT Registrar::ResourceUnregister(HMODULE module, unsigned id, std::string_view type)
{
    return RunResource(module, id, type, false);
}

HRESULT Registrar::RunResource(HMODULE module, unsigned id, std::string_view type, bool registering)
{
    std::string_view script;
    HRESULT hr = FindModuleResource(module, type, id, script);
    if (FAILED(hr)) {
        error_ = "no " + std::string(type) + " resource " + std::to_string(id) + " in " + sys::ModuleFileName(module);
        return hr;
    }
    return Run(script, registering);
}

HRESULT Registrar::Run(std::string_view script, bool registering)
{
    error_.clear();
    std::vector<Root> roots;
    try {
        // Replacements first: values such as the module path may hold doubled quotes.
        std::string text;
        for (size_t i = 0; i < script.size(); ++i) {
            if (script[i] != '%') {
                text.push_back(script[i]);
                continue;
            }
            // An opening % pairs with the next one; nothing between them, as in %%, gives a
            // literal %.
            size_t end = script.find('%', i + 1);
            if (end == std::string_view::npos) throw ScriptError("a \"%\" without its closing \"%\"");
            std::string name(script.substr(i + 1, end - i - 1));
            if (name.empty()) {
                text.push_back('%');
            } else {
                auto it = replacements_.find(Upper(name));
                if (it == replacements_.end()) throw ScriptError("unknown replacement %" + name + "%");
                // The inserted value is not scanned for % again, but it does pass through
                // Tokenize, so quotes in it must already be doubled if it stands inside a quoted
                // string.
                text += it->second;
            }
            i = end;
        }
        roots = Parser(Tokenize(text)).Script();
    } catch (const ScriptError& e) {
        error_ = std::string("malformed registrar script: ") + e.what();
        return DISP_E_EXCEPTION;
    }

    // One registry pass: the script's changes are written together.
    registry::RegBatch batch;
    HRESULT hr = Apply(roots, registering, error_);
    // End runs even after a failure, but its error is reported only if Apply succeeded, so the
    // first cause is kept.
    if (LONG err = batch.End(); err && SUCCEEDED(hr)) {
        error_ = std::string("the registry could not be written: ") + sys::Win32ErrorText(static_cast<DWORD>(err));
        if (!RegLastErrorText().empty()) error_ += " (" + RegLastErrorText() + ")";
        hr = HRESULT_FROM_WIN32(static_cast<DWORD>(err));
    }
    return hr;
}

} // namespace platform::com
