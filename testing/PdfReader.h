#pragma once
// A PDF file as a reader that is not ours sees it: poppler's command-line
// tools (Debian package poppler-utils). pdftoppm renders a page to pixels,
// pdftotext -bbox lists each word with its box on its page.
#include <QImage>
#include <QString>

#include <charconv>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

namespace beacon::testing {

// Everything a command prints on its standard output.
inline std::string CommandOutput(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// Page `page` (from 1) of the file at `dotsPerInch`, without antialiasing of
// shapes or text, so every edge falls on a whole pixel; a null image when the
// tool refuses the file. The image is written beside `pdf`.
inline QImage PdfPageImage(const std::string& pdf, int dotsPerInch, int page = 1)
{
    const std::string png = pdf + ".page" + std::to_string(page) + ".png";
    const std::string command = "pdftoppm -aa no -aaVector no -singlefile -png -r " + std::to_string(dotsPerInch) +
                                " -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf + "' '" +
                                png.substr(0, png.size() - 4) + "' 2>&1";
    CommandOutput(command);
    return QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
}

// A number as the tool prints it, whatever the process locale.
inline double PdfNumber(const std::string& text)
{
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The size of the file's first page in points, as pdfinfo reports it; 0 x 0
// when the tool refuses the file.
struct PdfPageSize {
    double width = 0, height = 0;
};

inline PdfPageSize PdfFirstPageSize(const std::string& pdf)
{
    const std::string info = CommandOutput("pdfinfo '" + pdf + "' 2>/dev/null");
    static const std::regex size(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)");
    std::smatch m;
    if (!std::regex_search(info, m, size)) return {};
    return {PdfNumber(m[1].str()), PdfNumber(m[2].str())};
}

// A word as pdftotext -bbox finds it: its page (from 1) and box in points
// (1/72 inch) from the page's top-left corner.
struct PdfWord {
    int page = 0;
    std::string text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

inline std::vector<PdfWord> PdfWords(const std::string& pdf)
{
    const std::string html = CommandOutput("pdftotext -bbox '" + pdf + "' - 2>/dev/null");
    static const std::regex item(
        R"re(<page |<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
    std::vector<PdfWord> words;
    int page = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), item); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        if (!m[1].matched) {
            ++page;
            continue;
        }
        words.push_back({page, m[5].str(), PdfNumber(m[1].str()), PdfNumber(m[2].str()), PdfNumber(m[3].str()),
                         PdfNumber(m[4].str())});
    }
    return words;
}

} // namespace beacon::testing
