#include "common/errorlog/ErrorLog.h"

#include "platform/com/SystemMessages.h"
#include "platform/registry/Registry.h"
#include "platform/sys/Clock.h"
#include "platform/sys/UserFolders.h"
#include "platform/sys/Utf.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr const char* kPlainName = "ErrorLog.txt";
constexpr const char* kTargetDirKey = "SOFTWARE\\Corvane\\Beacon\\CurrentVersion\\TargetDir";
constexpr std::size_t kMessageLimit = 1023;

void CopyName(const char* name, char* buffer, std::size_t size)
{
    if (!buffer || size == 0) return;
    std::strncpy(buffer, name, size - 1);
    buffer[size - 1] = '\0';
}

// The installation folder from the registry, as the original read it into
// a 256-byte buffer: a longer value counts as unreadable.
std::optional<std::string> TargetDir()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kTargetDirKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return std::nullopt;
    char value[256] = {};
    DWORD size = sizeof value, type = 0;
    LONG err = RegQueryValueEx(key, "PATH", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    if (err != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
    value[sizeof value - 1] = '\0';
    return std::string(value);
}

// "3/7/2002" and "00:09:05".
std::string DatePart(const SYSTEMTIME& t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%u/%u/%u", t.wMonth, t.wDay, t.wYear);
    return text;
}

std::string TimePart(const SYSTEMTIME& t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", t.wHour, t.wMinute, t.wSecond);
    return text;
}

// Opens the log, writes one line, closes it; the codes of the writer.
HRESULT AppendLine(const std::string& line)
{
    char path[261];
    GetErrorLogPath(path, sizeof path);
    std::FILE* file = std::fopen(path, "a+e"); // e: close-on-exec
    if (!file) return E_LOG_OPEN_FAILED;
    // Unbuffered, the line goes to the file in one append: lines of other
    // processes writing the same log at the same time never land inside it.
    std::setvbuf(file, nullptr, _IONBF, 0);
    HRESULT result = S_OK;
    if (std::fwrite(line.data(), 1, line.size(), file) != line.size() || std::fflush(file) != 0)
        result = E_LOG_WRITE_FAILED;
    if (std::fclose(file) != 0 && result == S_OK) result = E_LOG_CLOSE_FAILED;
    return result;
}

// The limits of a line count characters, so that texts in German or
// Japanese get the same room as English ones.
using platform::sys::Utf8Length;

void CutToChars(std::string& text, std::size_t limit) { text.resize(platform::sys::Utf8Prefix(text, limit).size()); }

// Whether a character may stand in a field as it is: not a control
// character (C0, DEL, C1 with NEL) nor a line or paragraph separator, any of
// which an editor or a terminal may take as the end of a line or a command.
bool Plain(char32_t c) { return c >= 0x20 && !(c >= 0x7F && c <= 0x9F) && c != 0x2028 && c != 0x2029; }

// A field as it goes into a line: "NULL" for none, and each control or
// separator character, and each byte that is no UTF-8, turned into a blank,
// so that no text can end its line early or forge a field or an entry of
// its own.
std::string FieldText(std::string_view text)
{
    std::string field;
    field.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const char32_t c = platform::sys::DecodeUtf8(text, i);
        const std::string_view character = text.substr(start, i - start);
        const bool malformed = c == 0xFFFD && character != "\xEF\xBF\xBD";
        if (malformed || !Plain(c))
            field += ' ';
        else
            field += character;
    }
    return field;
}

// The first `maxChars` characters of a text ("" for none). Only that part
// is looked at (a character takes at most four bytes), so a text of any size
// costs the same.
std::string_view Head(const char* text, std::size_t maxChars)
{
    if (!text) return {};
    return platform::sys::Utf8Prefix(std::string_view(text, strnlen(text, 4 * maxChars)), maxChars);
}

// A code or message field, cut at the characters a field may have (again
// after blanking, as bytes that are no UTF-8 may each become a blank).
std::string LimitedField(const char* text)
{
    if (!text) return "NULL";
    std::string field = FieldText(Head(text, kMessageLimit));
    CutToChars(field, kMessageLimit);
    return field;
}

} // namespace

HRESULT GetErrorLogPath(char* buffer, std::size_t size)
{
    if (auto dir = TargetDir()) {
        std::string name = *dir + "/Bin/ErrorLog.txt";
        if (buffer && name.size() < size) {
            std::memcpy(buffer, name.c_str(), name.size() + 1);
            return S_OK;
        }
    }
    // Never the folder the program was started from: the default
    // installation's Bin folder, or nothing without a home folder.
    const std::string root = platform::sys::InstallationRoot();
    const std::string fallback = root.empty() ? std::string() : root + "/Bin/" + kPlainName;
    CopyName(fallback.size() < size ? fallback.c_str() : "", buffer, size);
    return E_FAIL;
}

HRESULT WriteErrorLog(const char* code, const char* message)
{
    try {
        SYSTEMTIME now = platform::sys::GetLocalTime();
        std::string line =
            DatePart(now) + "\t" + TimePart(now) + "\t" + LimitedField(code) + "\t" + LimitedField(message) + "\n";
        return AppendLine(line);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT WriteErrorLogWithTime(const char* title, const char* message, SYSTEMTIME time)
{
    try {
        // A title this long is left out whole by the rule below.
        std::string titleText = title ? FieldText(Head(title, 260)) : "NULL";
        std::string messageText = LimitedField(message);
        std::string dateTime = DatePart(time) + "\t" + TimePart(time);
        std::string line = dateTime + "\t";
        const std::size_t titleLength = Utf8Length(titleText), dateTimeLength = Utf8Length(dateTime);
        if (titleLength + dateTimeLength < 260) line += titleText + "\t";
        if (Utf8Length(line) + titleLength + dateTimeLength + Utf8Length(messageText) < 260) line += messageText;
        line += "\n";
        return AppendLine(line);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT LogError(HRESULT code, const char* context, const platform::locale::MessageTable* module)
{
    try {
        auto id = static_cast<std::uint32_t>(code);
        std::optional<std::string> text;
        if (module) text = module->FindMessage(id);
        if (!text) text = platform::com::SystemMessageTable().FindMessage(id);
        std::string message = text.value_or("") + " [" + std::string(Head(context, kMessageLimit)) + "]";
        CutToChars(message, kMessageLimit);
        char codeText[16];
        std::snprintf(codeText, sizeof codeText, "0x%08x", static_cast<unsigned>(id));
        return WriteErrorLog(codeText, message.c_str());
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
