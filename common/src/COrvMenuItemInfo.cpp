/*
 * Describes one menu item and finds its mnemonic, the upper-case character after the first
 * ampersand: &Open gives O.
 */
#include "VelUtilities/COrvMenuItemInfo.h"

#include <cctype>

// Mnemonic reads m_strText, not the moved-from parameter, so m_strText must be declared before
// m_cMnemonic.
COrvMenuItemInfo::COrvMenuItemInfo(unsigned id, std::string text, int position, bool separator)
    : m_nID(id), m_strText(std::move(text)), m_cMnemonic(Mnemonic(m_strText)), m_nPosition(position),
      m_bSeparator(separator)
{
}

char COrvMenuItemInfo::Mnemonic(const std::string& text)
{
    const std::size_t amp = text.find('&');
    if (amp == std::string::npos || amp + 1 >= text.size()) return 0;
    return static_cast<char>(std::toupper(static_cast<unsigned char>(text[amp + 1])));
}
