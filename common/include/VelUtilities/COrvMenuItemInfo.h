#pragma once
// The record the system's menu drawing keeps for each item it took over.
#include "platform/ui/BitmapMenuPlugIn.h"

#include <string>

struct COrvMenuItemInfo : platform::ui::BitmapMenuItem {
    COrvMenuItemInfo(unsigned id, std::string text, int position, bool separator);

    // The upper-cased character after the first '&' of `text`; 0 when none.
    static char Mnemonic(const std::string& text);

    unsigned m_nID;        // the command; 0 for an item that opens a submenu
    std::string m_strText; // "&Label\tAccelerator"
    char m_cMnemonic;
    int m_nPosition;       // in its popup
    bool m_bSeparator;
};
