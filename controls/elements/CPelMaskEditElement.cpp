/*
 * Sends typing, deletion and assigned text through an optional mask. The character and key
 * handlers turn their input into a short string and pass it to one shared step, which edits a copy
 * of the text at the selection, stores it and then places the caret. While no mask is set, input
 * falls through to the plain edit element.
 */
#include "controls/elements/CPelMaskEditElement.h"

#include "controls/elements/Utf8Chars.h"

void CPelMaskEditElement::SetMask(CPelEditMask* mask)
{
    m_mask = mask;
    if (m_mask) SetText(GetText());
}

void CPelMaskEditElement::SetText(std::string_view text)
{
    std::string formatted(text);
    if (m_mask) m_mask->Format(formatted);
    CPelEditElement::SetText(formatted);
}

void CPelMaskEditElement::MaskedInput(std::string_view input, bool special)
{
    // A read-only element refuses masked typing as it refuses plain typing.
    if (!IsEditable()) return;
    int start = 0, end = 0;
    GetSel(&start, &end);
    std::string text = GetText();
    const int caret = m_mask->Insert(text, start, end, input, special);
    // Stored before the caret is set, because the caret index counts positions in the formatted
    // text; a negative index leaves the selection alone.
    SetText(text);
    if (caret >= 0) SetSel(caret, caret, false);
}

void CPelMaskEditElement::OnChar(char32_t ch, unsigned repeat, unsigned flags)
{
    if (m_suppressChar) {
        m_suppressChar = false;
        return;
    }
    if (!m_mask) {
        CPelEditElement::OnChar(ch, repeat, flags);
        SetText(GetText());
        return;
    }
    if (flags & MK_CONTROL) {
        CPelEditElement::OnChar(ch, repeat, flags);
        return;
    }
    if (ch < 0x20 || ch == 0x7F) return;
    MaskedInput(pel::EncodeUtf8(ch), false);
}

void CPelMaskEditElement::OnImeChar(char32_t ch, unsigned flags)
{
    if (m_suppressChar) {
        m_suppressChar = false;
        return;
    }
    if (!m_mask) {
        CPelEditElement::OnImeChar(ch, flags);
        return;
    }
    MaskedInput(pel::EncodeUtf8(ch), false);
}

void CPelMaskEditElement::OnKeyDown(unsigned vk, unsigned repeat, unsigned flags)
{
    if (m_mask && vk == VK_BACK) {
        MaskedInput(std::string(1, CPelEditMask::kBackspace), true);
        // The key press also produces a character, and this flag makes the next character handler
        // swallow it so that one press deletes once.
        m_suppressChar = true;
        return;
    }
    if (m_mask && vk == VK_DELETE) {
        MaskedInput(std::string(1, CPelEditMask::kDelete), true);
        return;
    }
    CPelEditElement::OnKeyDown(vk, repeat, flags);
    SetText(GetText());
}
