#include "controls/dedit/CPelDEditFieldList.h"

#include "controls/dedit/CPelDEditDateFields.h"
#include "controls/dedit/CPelDEditTimeFields.h"
#include "controls/elements/Utf8Chars.h"

#include <algorithm>
#include <cctype>
#include <utility>

using platform::locale::LocaleItem;

std::string DEditLocaleString(LocaleItem item, const CPelDEditFieldOwner& owner)
{
    const platform::locale::LCID user = platform::locale::UserDefaultLocale();
    if (item == LocaleItem::ShortDate || item == LocaleItem::TimeFormat)
        return platform::locale::GetLocaleInfo(user, item);
    const platform::locale::LCID ambient = owner.GetAmbientLocale();
    std::string text = ambient ? platform::locale::GetLocaleInfo(ambient, item) : std::string();
    return text.empty() ? platform::locale::GetLocaleInfo(user, item) : text;
}

void RemovePictureLetter(std::u32string& format, char32_t letter, std::u32string_view kept)
{
    const std::size_t at = format.find(letter);
    if (at == std::u32string::npos) return;
    std::size_t before = at;
    while (before > 0 && kept.find(format[before - 1]) == std::u32string_view::npos) --before;
    std::size_t after = at;
    while (after < format.size() && format[after] == letter) ++after;
    format = format.substr(0, before) + format.substr(after);
}

namespace {
template <class F>
std::unique_ptr<CPelDEditField> Make()
{
    return std::make_unique<F>();
}
} // namespace

std::unique_ptr<CPelDEditFieldList> CPelDEditFieldList::Create(short formatType, CPelDEditFieldOwner& owner)
{
    return FromPicture(formatType, owner,
                       DEditLocaleString(formatType == 0 ? LocaleItem::ShortDate : LocaleItem::TimeFormat, owner));
}

std::unique_ptr<CPelDEditFieldList> CPelDEditFieldList::FromPicture(short formatType, CPelDEditFieldOwner& owner,
                                                                    const std::string& picture)
{
    if (formatType == 0) return std::make_unique<CPelDEditDateFieldList>(owner, picture);
    return std::make_unique<CPelDEditTimeFieldList>(owner, picture);
}

CPelDEditDateFieldList::CPelDEditDateFieldList(CPelDEditFieldOwner& owner, const std::string& picture)
    : CPelDEditFieldList(owner)
{
    static const Table table = {{U'd', Make<CPelDEditDayField>},
                                {U'M', Make<CPelDEditMonthField>},
                                {U'y', Make<CPelDEditYearField>}};
    Build(pel::DecodeUtf8(picture), table, U"dd/MM/yyyy");
}

CPelDEditTimeFieldList::CPelDEditTimeFieldList(CPelDEditFieldOwner& owner, const std::string& picture)
    : CPelDEditFieldList(owner)
{
    static const Table table = {{U'h', Make<CPelDEditHourField>},
                                {U'H', Make<CPelDEditHourField>},
                                {U'm', Make<CPelDEditMinuteField>},
                                {U't', Make<CPelDEditTagField>}};
    Build(pel::DecodeUtf8(picture), table, U"hh:mm tt");
}

void CPelDEditFieldList::Build(std::u32string picture, const Table& table, const std::u32string& fallback)
{
    AdjustFormat(picture);
    if (picture.empty()) picture = fallback;
    std::u32string letters;
    for (const auto& entry : table) letters.push_back(entry.first);
    while (fields_.size() < 3) {
        const std::size_t at = picture.find_first_of(letters);
        if (at == std::u32string::npos) break;
        for (const auto& entry : table)
            if (entry.first == picture[at]) {
                auto field = entry.second();
                field->Init(picture, &owner_);
                fields_.push_back(std::move(field));
                break;
            }
    }
}

const std::u32string* CPelDEditFieldList::NextPrefix(std::size_t index) const
{
    return index + 1 < fields_.size() ? &fields_[index + 1]->GetPrefix() : nullptr;
}

std::string CPelDEditFieldList::GetMask() const
{
    std::u32string mask;
    for (const auto& field : fields_) mask += field->GetMask();
    return pel::EncodeUtf8(mask);
}

std::string CPelDEditFieldList::GetText() const
{
    std::u32string text;
    for (const auto& field : fields_) text += field->GetText();
    return pel::EncodeUtf8(text);
}

void CPelDEditFieldList::SetText(const std::string& text)
{
    std::u32string rest = pel::DecodeUtf8(text);
    for (std::size_t i = 0; i < fields_.size(); ++i) fields_[i]->Parse(rest, NextPrefix(i));
}

std::vector<short> CPelDEditFieldList::States(int caret) const
{
    std::u32string rest = pel::DecodeUtf8(owner_.GetEditText());
    short position = short(caret);
    std::vector<short> states;
    for (std::size_t i = 0; i < fields_.size(); ++i) states.push_back(fields_[i]->Locate(position, rest, NextPrefix(i)));
    return states;
}

void CPelDEditFieldList::OnKey(unsigned key, int caret)
{
    const std::vector<short> s = States(caret);
    const int n = int(s.size());
    auto state = [&](int i) { return i < n ? s[std::size_t(i)] : short(0); };
    auto in = [&](int i) { return state(i) >= 3 && state(i) <= 5; };
    auto step = [&](int i, bool up) {
        if (up)
            fields_[std::size_t(i)]->Increment();
        else
            fields_[std::size_t(i)]->Decrement();
        SelectField(i);
    };
    if (n == 0) return;
    switch (key) {
    case VK_LEFT:
        if (state(0) != 0)
            SelectField(n - 1);
        else if (state(1) != 0)
            SelectField(0);
        else if (state(2) != 0)
            SelectField(1);
        return;
    case VK_RIGHT:
        if (state(0) == 1 || state(0) == 2)
            SelectField(0);
        else if (in(0))
            SelectField(n > 1 ? 1 : 0);
        else if (state(1) == 2)
            SelectField(1);
        else if (in(1))
            SelectField(n > 2 ? 2 : 0);
        else if (state(2) == 2)
            SelectField(2);
        else if (in(2))
            SelectField(0);
        return;
    case VK_UP:
        if (in(0))
            step(0, true);
        else if (state(1) != 0 && caret == 0)
            step(0, true);
        else if (in(1))
            step(1, true);
        else if (in(2))
            step(2, true);
        return;
    case VK_DOWN:
        if (in(0))
            step(0, false);
        else if (in(1))
            step(1, false);
        else if (in(2))
            step(2, false);
        return;
    default: return;
    }
}

void CPelDEditFieldList::SelectField(int index)
{
    if (index < 0 || index >= int(fields_.size())) return;
    std::u32string rest = pel::DecodeUtf8(owner_.GetEditText());
    int start = 0;
    for (int i = 0; i < index; ++i) start += fields_[std::size_t(i)]->GetLength(rest, NextPrefix(std::size_t(i)));
    const int end = start + fields_[std::size_t(index)]->GetLength(rest, NextPrefix(std::size_t(index)));
    owner_.SetEditSel(start + int(fields_[std::size_t(index)]->GetPrefix().size()), end, false);
}

bool CPelDEditFieldList::CompleteField(int caret, char32_t typed, std::string& text, int& newCaret) const
{
    std::u32string all = pel::DecodeUtf8(owner_.GetEditText());
    std::u32string rest = all;
    int start = 0;
    for (std::size_t i = 0; i + 1 < fields_.size(); ++i) {
        const CPelDEditField& field = *fields_[i];
        const std::u32string& next = fields_[i + 1]->GetPrefix();
        const int length = field.GetLength(rest, NextPrefix(i));
        const int valueStart = start + int(field.GetPrefix().size());
        const int valueEnd = start + length;
        start = valueEnd;
        if (length == 0 || caret != valueEnd || next.empty() || next[0] != typed) continue;
        const std::u32string value = all.substr(std::size_t(valueStart), std::size_t(valueEnd - valueStart));
        const std::u32string mask = field.GetMask().substr(field.GetPrefix().size());
        const bool digits = std::all_of(value.begin(), value.end(), [](char32_t c) { return c >= U'0' && c <= U'9'; });
        if (value.empty() || !digits || value.size() >= mask.size() ||
            mask.find_first_not_of(U'#') != std::u32string::npos)
            return false;
        const std::u32string padded = std::u32string(mask.size() - value.size(), U'0') + value;
        all.replace(std::size_t(valueStart), value.size(), padded);
        newCaret = valueStart + int(padded.size());
        if (std::size_t(newCaret) < all.size() && all[std::size_t(newCaret)] == typed) ++newCaret;
        text = pel::EncodeUtf8(all);
        return true;
    }
    return false;
}

std::vector<CPelDEditFieldList::Span> CPelDEditFieldList::Spans(const std::u32string& text) const
{
    std::vector<Span> spans;
    std::u32string rest = text;
    int start = 0;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const CPelDEditField& field = *fields_[i];
        const int length = field.GetLength(rest, NextPrefix(i));
        Span span;
        span.valueStart = std::min(start + int(field.GetPrefix().size()), start + length);
        span.valueEnd = start + length;
        const std::u32string mask = field.GetMask().substr(field.GetPrefix().size());
        span.number = !mask.empty() && mask.find_first_not_of(U'#') == std::u32string::npos &&
                      span.valueEnd - span.valueStart == int(mask.size());
        spans.push_back(span);
        start += length;
    }
    return spans;
}

bool CPelDEditFieldList::Type(int start, int end, char32_t typed, std::string& text, int& selStart, int& selEnd)
{
    std::u32string all = pel::DecodeUtf8(owner_.GetEditText());
    const std::vector<Span> spans = Spans(all);
    const bool digit = typed >= U'0' && typed <= U'9';
    const bool separator = !digit && typed > U' ' && typed < 0x7F && !std::isalpha(int(typed));
    if (!digit && !separator) return false;
    // The field the caret is in: the first whose value ends after it (at its
    // end, for a separator, the field just typed).
    std::size_t i = 0;
    while (i < spans.size() && (digit ? spans[i].valueEnd <= start : spans[i].valueEnd < start)) ++i;
    const Entry entry = std::exchange(entry_, Entry{});
    if (i == spans.size()) return false;
    const Span& span = spans[i];
    // Digits typed into this field just now, which it still shows selected.
    const bool entering = entry.field == int(i) && entry.count > 0 && start == span.valueStart && end == span.valueEnd;
    auto selectNext = [&](int fallback) {
        if (i + 1 < spans.size()) {
            selStart = spans[i + 1].valueStart;
            selEnd = spans[i + 1].valueEnd;
        } else {
            selStart = selEnd = fallback;
        }
    };
    const std::size_t from = std::size_t(span.valueStart), width = std::size_t(span.valueEnd - span.valueStart);
    selStart = start;
    selEnd = end;
    if (digit) {
        if (!span.number) return false;
        // What is selected is replaced: its digits are cleared first.
        if (!entering)
            for (const Span& other : spans)
                for (int at = std::max(start, other.valueStart); other.number && at < std::min(end, other.valueEnd); ++at)
                    all[std::size_t(at)] = U'0';
        // The digits come in from the right, so the field always shows a
        // number; a full field moves on to the next.
        std::u32string value = entering ? all.substr(from, width) : std::u32string(width, U'0');
        value = value.substr(1) + typed;
        all.replace(from, width, value);
        const int count = entering ? entry.count + 1 : 1;
        if (count >= int(width)) {
            selectNext(span.valueEnd);
        } else {
            selStart = span.valueStart;
            selEnd = span.valueEnd;
            entry_ = Entry{int(i), count};
        }
    } else if (entering) {
        selectNext(span.valueEnd); // the number typed is complete
    } else if (start == end && start < span.valueStart) {
        // Between two fields: on to the field after the caret.
        selStart = span.valueStart;
        selEnd = span.valueEnd;
    } else if (start == end && start > span.valueStart) {
        // After some digits of the field: they are its number.
        if (span.number && start < span.valueEnd) {
            const std::u32string digits = all.substr(from, std::size_t(start - span.valueStart));
            all.replace(from, width, std::u32string(width - digits.size(), U'0') + digits);
        }
        selectNext(span.valueEnd);
    } // else nothing typed in the field yet: it stays as it is
    text = pel::EncodeUtf8(all);
    return true;
}

bool CPelDEditFieldList::TypeLetter(char32_t typed)
{
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (!fields_[i]->TakeLetter(typed)) continue;
        entry_ = Entry{};
        SelectField(int(i));
        return true;
    }
    return false;
}

bool CPelDEditFieldList::Erase(int start, int end, bool backward, std::string& text, int& caret)
{
    entry_ = Entry{};
    std::u32string all = pel::DecodeUtf8(owner_.GetEditText());
    const std::vector<Span> spans = Spans(all);
    auto inNumber = [&](int at) {
        for (const Span& span : spans)
            if (span.number && at >= span.valueStart && at < span.valueEnd) return true;
        return false;
    };
    if (start == end) {
        // The digit before (Backspace) or at (Delete) the caret, over literals.
        int at = backward ? start - 1 : start;
        while (at >= 0 && at < int(all.size()) && !inNumber(at)) at += backward ? -1 : 1;
        if (at < 0 || at >= int(all.size())) return false;
        start = at;
        end = at + 1;
    }
    bool erased = false;
    for (int at = start; at < end && at < int(all.size()); ++at)
        if (inNumber(at)) {
            all[std::size_t(at)] = U'0';
            erased = true;
        }
    if (!erased) return false;
    caret = start;
    text = pel::EncodeUtf8(all);
    return true;
}

void CPelDEditFieldList::SelectFieldAtCaret(int position)
{
    const std::vector<short> s = States(position);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const short low = i == 0 ? 1 : 2;
        if (s[i] >= low && s[i] <= 5) {
            SelectField(int(i));
            return;
        }
    }
}
