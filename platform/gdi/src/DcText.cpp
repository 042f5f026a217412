// Device context: fonts, text output, layout and measurement.
#include "platform/gdi/CDC.h"

#include "DcImpl.h"

#include "platform/gdi/FaceNames.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>

#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace platform::gdi {

using namespace detail;

namespace {

// The cell height a font with no height gets.
constexpr int kDefaultCellHeight = 16;

// What a device font is made of: the logical font's look, its size on the
// device and whether its glyphs are smoothed.
struct DeviceFontKey {
    // The name as stored in the logical font, before it is turned into font families.
    std::string face;
    // In device pixels, so the same logical font under two mappings can take two entries.
    int height = 0;
    bool cellHeight = false; // the height is the cell's, not the characters'
    int width = 0;           // on the device; 0 for the font's own
    int weight = 0;
    unsigned char italic = 0, underline = 0, strikeOut = 0, pitchAndFamily = 0;
    bool antialiased = true;
    // Compares every field. Anything new that influences MakeDeviceFont must become a field here
    // too, or Find would return a font made from other settings.
    bool operator==(const DeviceFontKey&) const = default;
};

// The device fonts made lately, for every context of the process: a grid
// makes a context for each cell it paints, and making a font (its families,
// its size fitted to a cell height) costs more than the text drawn with it.
class DeviceFonts {
public:
    // Returns a copy made under the lock, so the caller's font stays valid when its slot is
    // overwritten later.
    std::optional<QFont> Find(const DeviceFontKey& key)
    {
        const std::lock_guard lock(mutex_);
        for (const auto& entry : entries_)
            if (entry && entry->first == key) return entry->second;
        return std::nullopt;
    }
    void Keep(DeviceFontKey key, const QFont& font)
    {
        const std::lock_guard lock(mutex_);
        // The slots are reused in a circle: the 33rd font kept replaces the first. Keep doesn't
        // look for an equal key, so a font may be stored twice; Find then returns whichever comes
        // first in the array.
        entries_[next_] = std::pair<DeviceFontKey, QFont>(std::move(key), font);
        next_ = (next_ + 1) % entries_.size();
    }

private:
    // Guards both the slots and next_.
    std::mutex mutex_;
    std::array<std::optional<std::pair<DeviceFontKey, QFont>>, 32> entries_;
    std::size_t next_ = 0;
};

// Never destroyed: no font is let go after the application object is.
DeviceFonts& TheDeviceFonts()
{
    static DeviceFonts* fonts = new DeviceFonts();
    return *fonts;
}

struct TextLine {
    QString text;
    int mnemonic = -1; // index of the underlined character
};

// Removes '&' prefixes: "&&" stays one '&', "&x" underlines x.
QString StripPrefix(const QString& in, int& mnemonic)
{
    // "&File && E&xit" becomes "File & Exit" with mnemonic 8, the index of x in the output. When
    // several characters are marked, the last one wins.
    QString out;
    mnemonic = -1;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == u'&' && i + 1 < in.size()) {
            // Steps over the marker, so the character after it is copied below, even when that is
            // itself an '&'.
            ++i;
            if (in[i] != u'&') mnemonic = static_cast<int>(out.size());
        } else if (in[i] == u'&') {
            // An '&' at the very end marks nothing and is dropped.
            continue;
        }
        out += in[i];
    }
    return out;
}

QString ExpandTabs(const QString& in)
{
    QString out;
    for (const QChar c : in) {
        if (c == u'\t') {
            // Fills up to the next multiple of 8 characters, counted in characters and not in
            // pixels. "ab" gets 6 spaces, and a tab at column 8 adds a full 8, since at least one
            // space is written before the test.
            do out += u' ';
            while (out.size() % 8 != 0);
        } else {
            out += c;
        }
    }
    return out;
}

QString Ellipsize(QString text, int width, const QFontMetrics& fm)
{
    // Text that fits is returned unchanged, which is how LayoutLines tells whether anything was
    // cut. If not even the dots fit, they are returned alone and may be wider than the width.
    if (fm.horizontalAdvance(text) <= width) return text;
    const QString dots = QStringLiteral("...");
    while (!text.isEmpty() && fm.horizontalAdvance(text + dots) > width) text.chop(1);
    return text + dots;
}

// Splits a paragraph at spaces so that each line fits the width; a word
// longer than the width stays whole on its own line.
void WrapParagraph(const QString& text, int mnemonic, int width, const QFontMetrics& fm, std::vector<TextLine>& out)
{
    const qsizetype n = text.size();
    qsizetype pos = 0;
    do {
        // best is the end of the last word that still fits, counted from pos; -1 means no word has
        // been taken yet. The first word is accepted at any width, which keeps the loop moving. If
        // "one two" fits but "one two three" doesn't, the line ends after "two" and the next
        // starts at "three".
        qsizetype best = -1, i = pos;
        while (true) {
            qsizetype wordEnd = i;
            while (wordEnd < n && text[wordEnd] != u' ') ++wordEnd;
            const int w = fm.horizontalAdvance(text.mid(pos, wordEnd - pos));
            if (w <= width || best < 0) best = wordEnd;
            if (w > width || wordEnd >= n) break;
            i = wordEnd;
            while (i < n && text[i] == u' ') ++i;
            // Only spaces are left, so the line ends with its last word and they are dropped.
            if (i >= n) break;
        }
        TextLine line{text.mid(pos, best - pos), -1};
        // The index is counted anew from the start of the line: character 9 of the paragraph is
        // character 1 of a line that starts at 8.
        if (mnemonic >= pos && mnemonic < best) line.mnemonic = static_cast<int>(mnemonic - pos);
        out.push_back(line);
        pos = best;
        while (pos < n && text[pos] == u' ') ++pos;
    } while (pos < n);
}

std::vector<TextLine> LayoutLines(const QString& text, unsigned format, int width, const QFontMetrics& fm)
{
    // Each paragraph goes through tabs, prefixes and wrapping in that order, and the ellipsis
    // comes last, when the final lines are known. Empty text gives no lines at all, while an empty
    // paragraph between two breaks still gives one and so takes up height.
    std::vector<TextLine> lines;
    if (text.isEmpty()) return lines;
    QStringList paragraphs;
    if (format & DT_SINGLELINE) {
        // Line breaks are removed without a space in their place: "a\r\nb" becomes "ab".
        QString joined = text;
        joined.remove(u'\r');
        joined.remove(u'\n');
        paragraphs << joined;
    } else {
        QString unified = text;
        // Pairs are replaced first; otherwise the '\r' of a pair would become a second line break.
        unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        unified.replace(u'\r', u'\n');
        paragraphs = unified.split(u'\n');
    }
    for (QString paragraph : paragraphs) {
        if (format & DT_EXPANDTABS) paragraph = ExpandTabs(paragraph);
        int mnemonic = -1;
        if (!(format & DT_NOPREFIX)) paragraph = StripPrefix(paragraph, mnemonic);
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE) && !paragraph.isEmpty())
            WrapParagraph(paragraph, mnemonic, width, fm, lines);
        else
            lines.push_back({paragraph, mnemonic});
    }
    if (format & DT_END_ELLIPSIS) {
        for (TextLine& line : lines) {
            const QString cut = Ellipsize(line.text, width, fm);
            if (cut != line.text) {
                // The last three characters of a cut line are the dots, so a mark at or beyond
                // them belonged to a removed character. "Settings" with mark 6, cut to "Sett...",
                // has its limit at 4 and loses the mark.
                if (line.mnemonic >= static_cast<int>(cut.size()) - 3) line.mnemonic = -1;
                line.text = cut;
            }
        }
    }
    return lines;
}

} // namespace

// The text functions check this before they call DeviceFont, which uses s.font without a test of
// its own. A program with only a QCoreApplication, or with no application object yet, gets false.
bool CDC::Impl::CanMeasureText() const
{
    // Fonts need the application object of a graphical program.
    return s.font && qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Looks first in the context's own one-entry cache, then in the fonts shared by the process, and
// makes a font only when both miss.
QFont CDC::Impl::DeviceFont() const
{
    const LOGFONT& lf = s.font->log;
    // A negative lfHeight gives the character height and a positive one the cell height. Only the
    // size is scaled here; the sign goes into the key below. The default height is in device
    // pixels and isn't mapped.
    const int height = lf.lfHeight == 0 ? kDefaultCellHeight : DeviceHeight(std::abs(lf.lfHeight));
    const bool antialiased = TextAntialiased();
    if (cachedFont && cachedFontObject == s.font && cachedFontHeight == height && cachedFontAntialiased == antialiased)
        return *cachedFont;

    // strnlen stops at the end of the array when the face name fills it without a terminator.
    DeviceFontKey key{std::string(lf.lfFaceName, ::strnlen(lf.lfFaceName, sizeof lf.lfFaceName)),
                      height,
                      lf.lfHeight >= 0,
                      lf.lfWidth > 0 ? DeviceWidth(lf.lfWidth) : 0,
                      lf.lfWeight,
                      lf.lfItalic,
                      lf.lfUnderline,
                      lf.lfStrikeOut,
                      lf.lfPitchAndFamily,
                      antialiased};
    // Looking up and keeping are separate locked steps, so two threads may both make the same
    // font; the second merely takes up another slot.
    std::optional<QFont> made = TheDeviceFonts().Find(key);
    if (!made) {
        made = MakeDeviceFont(lf, height, antialiased);
        TheDeviceFonts().Keep(std::move(key), *made);
    }
    // Holding the font object itself, and not just its address, means no new object can turn up at
    // that address while the comparison above depends on it.
    cachedFontObject = s.font;
    cachedFontHeight = height;
    cachedFontAntialiased = antialiased;
    cachedFont = *made;
    return *made;
}

QFont CDC::Impl::MakeDeviceFont(const LOGFONT& lf, int height, bool antialiased) const
{
    QFont font;
    font.setFamilies(FamiliesForFace(QString::fromUtf8(lf.lfFaceName), lf.lfPitchAndFamily));
    switch (lf.lfPitchAndFamily & 0xF0) {
    case FF_ROMAN: font.setStyleHint(QFont::Serif); break;
    case FF_SWISS: font.setStyleHint(QFont::SansSerif); break;
    case FF_MODERN: font.setStyleHint(QFont::Monospace); break;
    default: break;
    }
    if ((lf.lfPitchAndFamily & 0x3) == FIXED_PITCH) font.setFixedPitch(true);
    // Weight 0 leaves the choice open and is taken as normal; the clamp keeps other values within
    // the range Qt accepts.
    font.setWeight(static_cast<QFont::Weight>(std::clamp(lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight, 1, 1000)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    // The painter's hint alone does not stop antialiased glyphs.
    if (!antialiased) font.setStyleStrategy(QFont::NoAntialias);
    font.setKerning(false);
    int em = height;
    if (lf.lfHeight >= 0) {
        // A cell height: scale the character height so ascent plus descent fit it.
        QFont probe = font;
        // The ratio of cell to character height is measured at 100 pixels. If the cell is 125
        // there, a wanted cell of 20 gives 20 * 100 / 125 = 16 pixels.
        probe.setPixelSize(100);
        const double cell = QFontMetricsF(probe).height();
        em = cell > 0 ? static_cast<int>(std::lround(height * 100.0 / cell)) : height;
    }
    // Qt rejects pixel sizes of 0 or less, so a height that shrinks away becomes 1.
    font.setPixelSize(std::max(1, em));
    if (lf.lfWidth > 0) {
        // Measured after the pixel size is set, because the stretch is a percentage of the width
        // at that size: an average of 8 with 6 wanted gives 75.
        const double average = QFontMetricsF(font).averageCharWidth();
        if (average > 0)
            font.setStretch(
                std::clamp(static_cast<int>(std::lround(100.0 * DeviceWidth(lf.lfWidth) / average)), 1, 4000));
    }
    return font;
}

int CDC::DrawText(std::string_view utf8, RECT& rect, unsigned format)
{
    if (!m_impl || !m_impl->CanMeasureText()) return 0;
    Impl& d = *m_impl;
    const QFont font = d.DeviceFont();
    const QFontMetrics fm(font);
    const QRect r = d.ToDevice(rect);
    const auto lines =
        LayoutLines(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())), format, r.width(), fm);
    const int lineHeight = fm.height() + ((format & DT_EXTERNALLEADING) ? std::max(0, fm.leading()) : 0);
    const int total = static_cast<int>(lines.size()) * lineHeight;
    int widest = 0;
    for (const TextLine& line : lines) widest = std::max(widest, fm.horizontalAdvance(line.text));

    if (format & DT_CALCRECT) {
        const bool wraps = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
        // Wrapped text keeps the width of the rectangle and grows only for a word that is too
        // long; otherwise the width is that of the widest line. Nothing is drawn, and of the
        // rectangle only right and bottom change.
        const int width = wraps ? std::max(r.width(), widest) : widest;
        const QPoint origin = d.ToDevice(rect.left, rect.top);
        const QPoint corner = d.ToLogical(QPoint(origin.x() + width, origin.y() + total));
        rect.right = corner.x();
        rect.bottom = corner.y();
        return d.LogicalHeight(total);
    }

    int top = r.top();
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = r.top() + (r.height() - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = r.top() + r.height() - lineHeight;
    }
    const QColor text(d.Resolve(d.s.textColor)), back(d.Resolve(d.s.bkColor));
    const bool opaque = d.s.bkMode == OPAQUE;
    d.Paint([&](QPainter& p) {
        // Intersects with the clip already set on the painter instead of replacing it, so the
        // context's own clip still holds.
        if (!(format & DT_NOCLIP)) p.setClipRect(r, Qt::IntersectClip);
        p.setFont(font);
        p.setPen(text);
        int y = top;
        for (const TextLine& line : lines) {
            const int w = fm.horizontalAdvance(line.text);
            int x = r.left();
            if (format & DT_CENTER)
                x = r.left() + (r.width() - w) / 2;
            else if (format & DT_RIGHT)
                x = r.left() + r.width() - w;
            // The background covers just the width of the line, not the whole rectangle, and must
            // be painted before the text.
            if (opaque) p.fillRect(QRect(x, y, w, lineHeight), back);
            // Qt places text by its baseline, hence the ascent on top of the line's upper edge.
            p.drawText(QPoint(x, y + fm.ascent()), line.text);
            if (line.mnemonic >= 0) {
                // The mark is a filled strip one pixel high, placed after the measured width of
                // the text before the character and at least one pixel below the baseline.
                const int ux = x + fm.horizontalAdvance(line.text.left(line.mnemonic));
                const int uw = fm.horizontalAdvance(line.text.mid(line.mnemonic, 1));
                p.fillRect(QRect(ux, y + fm.ascent() + std::max(1, fm.underlinePos()), uw, 1), text);
            }
            y += lineHeight;
        }
    });
    // Counted from the top of the rectangle, so the gap above centred or bottom text is included:
    // 7 + 16 = 23 pixels in the example above, converted to logical units.
    return d.LogicalHeight(top - r.top() + total);
}

bool CDC::TextOut(int x, int y, std::string_view text) { return ExtTextOut(x, y, 0, nullptr, text); }

bool CDC::ExtTextOut(int x, int y, unsigned options, const RECT* rect, std::string_view utf8)
{
    if (!m_impl || !m_impl->CanMeasureText()) return false;
    Impl& d = *m_impl;
    const QFont font = d.DeviceFont();
    const QFontMetrics fm(font);
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    const int w = fm.horizontalAdvance(text), h = fm.height();
    int dx = 0, dy = 0;
    // TA_CENTER includes the bit of TA_RIGHT, so it serves as the mask for the horizontal choice;
    // TA_BASELINE does the same for TA_BOTTOM below. Left and top need no shift.
    switch (d.s.textAlign & TA_CENTER) {
    case TA_CENTER: dx = -w / 2; break;
    case TA_RIGHT: dx = -w; break;
    default: break;
    }
    switch (d.s.textAlign & TA_BASELINE) {
    case TA_BASELINE: dy = -fm.ascent(); break;
    case TA_BOTTOM: dy = -h; break;
    default: break;
    }
    const QPoint anchor = d.ToDevice(x, y);
    const QRect box = rect ? d.ToDevice(*rect) : QRect();
    const QColor color(d.Resolve(d.s.textColor)), back(d.Resolve(d.s.bkColor));
    // lfEscapement counts tenths of a degree counter-clockwise, while Qt turns clockwise for
    // positive angles. 900 becomes rotate(-90), and the text runs upwards.
    const double angle = d.s.font->log.lfEscapement / 10.0;
    d.Paint([&](QPainter& p) {
        // The rectangle is in device coordinates, so filling and clipping have to come before the
        // painter is moved and turned.
        if ((options & ETO_OPAQUE) && rect) p.fillRect(box, back);
        if ((options & ETO_CLIPPED) && rect) p.setClipRect(box, Qt::IntersectClip);
        // Moving first makes the anchor the centre of rotation. The alignment offsets and the
        // background box then turn together with the text.
        p.translate(anchor);
        if (angle != 0.0) p.rotate(-angle);
        if (d.s.bkMode == OPAQUE) p.fillRect(QRect(dx, dy, w, h), back);
        p.setFont(font);
        p.setPen(color);
        p.drawText(QPoint(dx, dy + fm.ascent()), text);
    });
    return true;
}

CSize CDC::GetTextExtent(std::string_view utf8) const
{
    // Measures the text as one line, with no treatment of '&', tabs or line breaks. Empty text has
    // width 0 but still the height of the font.
    if (!m_impl || !m_impl->CanMeasureText()) return {};
    const QFontMetrics fm(m_impl->DeviceFont());
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    return {m_impl->LogicalWidth(fm.horizontalAdvance(text)), m_impl->LogicalHeight(fm.height())};
}

bool CDC::GetTextMetrics(TEXTMETRIC& tm) const
{
    if (!m_impl || !m_impl->CanMeasureText()) return false;
    const Impl& d = *m_impl;
    const QFont font = d.DeviceFont();
    const QFontMetrics fm(font);
    const LOGFONT& lf = d.s.font->log;
    tm = {};
    tm.tmAscent = d.LogicalHeight(fm.ascent());
    tm.tmDescent = d.LogicalHeight(fm.descent());
    // The sum is converted as a whole, so under a scaled mapping rounding can make it differ
    // slightly from tmAscent plus tmDescent.
    tm.tmHeight = d.LogicalHeight(fm.ascent() + fm.descent());
    // What the cell has beyond the character height: a cell of 20 with characters of 16 leaves 4.
    tm.tmInternalLeading = std::max(0, tm.tmHeight - d.LogicalHeight(font.pixelSize()));
    tm.tmExternalLeading = d.LogicalHeight(std::max(0, fm.leading()));
    tm.tmAveCharWidth = d.LogicalWidth(fm.averageCharWidth());
    tm.tmMaxCharWidth = d.LogicalWidth(fm.maxWidth());
    tm.tmWeight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
    tm.tmItalic = lf.lfItalic;
    tm.tmUnderlined = lf.lfUnderline;
    tm.tmStruckOut = lf.lfStrikeOut;
    tm.tmPitchAndFamily = lf.lfPitchAndFamily;
    tm.tmCharSet = lf.lfCharSet;
    return true;
}

std::string CDC::GetTextFace() const
{
    if (!m_impl || !m_impl->s.font) return {};
    // A name set in the logical font is returned as it stands, even if Qt draws with another
    // family. Only an unnamed font is looked up through Qt, and without a graphical application
    // the result is then the empty name.
    if (m_impl->s.font->log.lfFaceName[0] || !m_impl->CanMeasureText()) return m_impl->s.font->log.lfFaceName;
    return QFontInfo(m_impl->DeviceFont()).family().toStdString();
}

} // namespace platform::gdi
