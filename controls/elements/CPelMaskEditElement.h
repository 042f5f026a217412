#pragma once
// An edit element with an optional edit mask: typing admits only what fits
// the mask, and the text is laid out around the mask's fixed characters.
#include "controls/elements/CPelEditElement.h"
#include "controls/elements/CPelEditMask.h"

class CPelMaskEditElement : public CPelEditElement {
public:
    using CPelEditElement::CPelEditElement;

    // The mask stays the caller's; null removes it. A mask formats the current text.
    void SetMask(CPelEditMask* mask);
    CPelEditMask* GetMask() const { return m_mask; }

    void SetText(std::string_view text) override;
    void OnChar(char32_t ch, unsigned repeat, unsigned flags) override;
    void OnImeChar(char32_t ch, unsigned flags) override;
    void OnKeyDown(unsigned vk, unsigned repeat, unsigned flags) override;

private:
    // Passes input through the mask at the selection; a refusal keeps the caret.
    void MaskedInput(std::string_view input, bool special);

    CPelEditMask* m_mask = nullptr; // not owned
    bool m_suppressChar = false;
};
