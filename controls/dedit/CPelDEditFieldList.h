#pragma once
// The date/time edit's fields in the order the locale's picture gives them:
// the date list (day, month, year from the short date picture, without the
// era) or the time list (hour, minute, tag from the time picture, without
// the seconds). The list builds the control's mask and text, reads typed
// text back into the control's members, steps the field under the caret
// with the arrow keys and selects whole fields. A picture with fewer letters
// gives fewer fields (at most three).
#include "controls/dedit/CPelDEditField.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CPelDEditFieldList {
public:
    static constexpr unsigned VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40;

    // The list for `formatType` (0 date, any other value time) from the
    // user's default locale picture.
    static std::unique_ptr<CPelDEditFieldList> Create(short formatType, CPelDEditFieldOwner& owner);
    // The same from a given picture (UTF-8).
    static std::unique_ptr<CPelDEditFieldList> FromPicture(short formatType, CPelDEditFieldOwner& owner,
                                                           const std::string& picture);
    virtual ~CPelDEditFieldList() = default;

    virtual bool IsFormat(short formatType) const = 0;
    // The fields' masks and texts, one after the other (UTF-8).
    std::string GetMask() const;
    std::string GetText() const;
    // Reads `text` into the control's members, field after field.
    void SetText(const std::string& text);
    // Left and Right select the previous or next field, Up and Down step the
    // field at `caret`; other keys do nothing.
    void OnKey(unsigned key, int caret);
    // Selects the value of field `index` (without its prefix) in the control's text.
    void SelectField(int index);
    // Selects the field the caret lies in or before.
    void SelectFieldAtCaret(int position);

    // Typing the separator that starts the next field with the caret at the
    // end of a short number completes it with leading zeros: the completed
    // text and the caret after the separator, false when `typed` does not
    // complete a field. ("5//" and "/" at 1 give "05//" and 3.)
    bool CompleteField(int caret, char32_t typed, std::string& text, int& newCaret) const;

    // Typing with the selection [start, end) of the shown text, the text
    // keeping its layout: digits enter the number field at the caret from
    // the right (the field stays selected and always shows a number: "4"
    // gives 04); once it has as many digits as places, the next field is
    // selected, so digits fill the fields in the picture's order. A
    // separator completes the field being typed (or the digits before the
    // caret, with leading zeros) and selects the next; one typed before any
    // digit of the field changes nothing. `text` and the new selection,
    // false when `typed` types nothing here (a letter, a name field).
    bool Type(int start, int end, char32_t typed, std::string& text, int& selStart, int& selEnd);
    // Backspace (`backward`) or Delete with the selection [start, end): the
    // selected digits, else the digit before or at the caret, become zeros
    // and the caret goes to the first of them. False when nothing is erased.
    bool Erase(int start, int end, bool backward, std::string& text, int& caret);
    // A letter typed: the first field that acts on it (the AM/PM tag) takes
    // it and is selected; false when no field takes letters.
    bool TypeLetter(char32_t typed);
    // The next digit starts its field afresh (the focus left, a click, an arrow key).
    void EndTyping() { entry_ = Entry{}; }

    std::size_t FieldCount() const { return fields_.size(); }
    const CPelDEditField& Field(std::size_t index) const { return *fields_[index]; }

protected:
    using Factory = std::function<std::unique_ptr<CPelDEditField>()>;
    using Table = std::vector<std::pair<char32_t, Factory>>;

    explicit CPelDEditFieldList(CPelDEditFieldOwner& owner) : owner_(owner) {}
    // Cuts up to three fields from `picture` after AdjustFormat; an empty
    // picture is replaced by `fallback`.
    void Build(std::u32string picture, const Table& table, const std::u32string& fallback);
    // Takes out the part of the picture the list does not show.
    virtual void AdjustFormat(std::u32string& format) const = 0;

private:
    // Where a field's value lies in the shown text, and whether it holds digits only.
    struct Span {
        int valueStart = 0, valueEnd = 0;
        bool number = false;
    };
    std::vector<Span> Spans(const std::u32string& text) const;
    // The field digits were last typed into and how many, while it stays selected.
    struct Entry {
        int field = -1;
        int count = 0;
    };
    const std::u32string* NextPrefix(std::size_t index) const;
    // The Locate states of every field for `caret` in the control's text.
    std::vector<short> States(int caret) const;

    CPelDEditFieldOwner& owner_;
    std::vector<std::unique_ptr<CPelDEditField>> fields_;
    Entry entry_;
};

// Removes the first run of `letter` from `format` with the literal text
// before it back to the last of the `kept` letters: "h:mm:ss tt" without
// seconds is "h:mm tt".
void RemovePictureLetter(std::u32string& format, char32_t letter, std::u32string_view kept);

class CPelDEditDateFieldList : public CPelDEditFieldList {
public:
    CPelDEditDateFieldList(CPelDEditFieldOwner& owner, const std::string& picture);
    bool IsFormat(short formatType) const override { return formatType == 0; }

protected:
    void AdjustFormat(std::u32string& format) const override { RemovePictureLetter(format, U'g', U"dMy"); }
};

class CPelDEditTimeFieldList : public CPelDEditFieldList {
public:
    CPelDEditTimeFieldList(CPelDEditFieldOwner& owner, const std::string& picture);
    bool IsFormat(short formatType) const override { return formatType != 0; }

protected:
    void AdjustFormat(std::u32string& format) const override { RemovePictureLetter(format, U's', U"hHmt"); }
};
