#include "VelUtilities/CPrintfFormat.h"

#include <charconv>
#include <optional>

namespace {

// One recognised conversion at the start of a pattern's tail (after its "%").
struct Conversion {
    CPrintfFormat::Arg::Kind kind;
    int precision;      // decimals of a double
    std::size_t length; // characters after the "%"
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::optional<Conversion> ParseConversion(std::string_view tail)
{
    using Kind = CPrintfFormat::Arg::Kind;
    if (tail.starts_with('s')) return Conversion{Kind::Text, 0, 1};
    if (tail.starts_with('d')) return Conversion{Kind::Int, 0, 1};
    if (tail.starts_with('u')) return Conversion{Kind::UInt, 0, 1};
    if (tail.starts_with("ld")) return Conversion{Kind::Long, 0, 2};

    std::size_t at = 0;
    int precision = 6;
    if (tail.starts_with('.')) {
        at = 1;
        precision = 0;
        while (at < tail.size() && IsDigit(tail[at])) {
            if (at == 3) return std::nullopt; // more than two digits
            precision = precision * 10 + (tail[at] - '0');
            ++at;
        }
    }
    const std::string_view letters = tail.substr(at);
    if (letters.starts_with('f')) return Conversion{Kind::Double, precision, at + 1};
    if (letters.starts_with("lf")) return Conversion{Kind::Double, precision, at + 2};
    return std::nullopt;
}

std::string Number(const CPrintfFormat::Arg& arg, int precision, std::string_view decimalSeparator)
{
    // Room for the largest double in fixed notation with 99 decimals.
    char text[512];
    std::to_chars_result written{};
    switch (arg.GetKind()) {
    case CPrintfFormat::Arg::Kind::Double:
        written = std::to_chars(text, text + sizeof text, arg.Double(), std::chars_format::fixed, precision);
        break;
    case CPrintfFormat::Arg::Kind::UInt: written = std::to_chars(text, text + sizeof text, arg.UnsignedValue()); break;
    default: written = std::to_chars(text, text + sizeof text, arg.Integer()); break;
    }
    std::string result(text, written.ptr);
    if (arg.GetKind() == CPrintfFormat::Arg::Kind::Double && decimalSeparator != ".") {
        const std::size_t point = result.find('.');
        if (point != std::string::npos) result.replace(point, 1, decimalSeparator);
    }
    return result;
}

} // namespace

std::string CPrintfFormat::Format(std::string_view pattern, const std::vector<Arg>& args,
                                  std::string_view decimalSeparator)
{
    std::string out;
    out.reserve(pattern.size());
    std::size_t next = 0; // the argument the next conversion takes
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        const std::string_view tail = pattern.substr(i + 1);
        if (tail.starts_with('%')) {
            out += '%';
            ++i;
            continue;
        }
        const std::optional<Conversion> conversion = ParseConversion(tail);
        if (!conversion) {
            out += '%';
            continue;
        }
        const Arg* arg = next < args.size() ? &args[next] : nullptr;
        ++next;
        if (!arg || arg->GetKind() != conversion->kind)
            out.append(pattern.substr(i, conversion->length + 1));
        else if (arg->GetKind() == Arg::Kind::Text)
            out += arg->Text();
        else
            out += Number(*arg, conversion->precision, decimalSeparator);
        i += conversion->length;
    }
    return out;
}
