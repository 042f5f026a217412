#pragma once
// The members of a standard font object by DISPID (Name 0, Size 2 as
// currency, Bold 3, Italic 4, Underline 5, Strikethrough 6, Weight 7,
// Charset 8), as the control wrappers hand fonts out. A failed call throws
// ComError with its HRESULT.
#include "platform/com/DispatchDriver.h"

#include <string>

class COleFont : public platform::com::DispatchDriver {
public:
    COleFont() = default;
    // Takes over the caller's reference.
    explicit COleFont(IDispatch* font);

    std::string GetName() const;
    void SetName(const std::string& name) const;
    CY GetSize() const;
    void SetSize(CY size) const;
    bool GetBold() const;
    void SetBold(bool bold) const;
    bool GetItalic() const;
    void SetItalic(bool italic) const;
    bool GetUnderline() const;
    void SetUnderline(bool underline) const;
    bool GetStrikethrough() const;
    void SetStrikethrough(bool strikethrough) const;
    SHORT GetWeight() const;
    void SetWeight(SHORT weight) const;
    SHORT GetCharset() const;
    void SetCharset(SHORT charset) const;
};
