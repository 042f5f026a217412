#pragma once
// One cell of a statistics table: its text, how it is drawn (font kind and
// text format) and what the last drawing left (its rectangle and whether
// the text was cut).
#include "platform/gdi/GdiTypes.h"

#include <string>

struct S_STATS_CELL {
    enum FontKind { kNormal = 1, kBold = 2 };

    bool bEmpty = false;     // given no text at all (a label missing from the satellite)
    bool bTruncated = false; // the last drawing did not fit the text
    platform::gdi::RECT rect{};
    std::string text;
    int fontKind = kNormal;
    unsigned format = 0; // text format (DT_ flags)

    // A new text: the cut of the last drawing no longer holds.
    void SetText(std::string value)
    {
        text = std::move(value);
        bEmpty = false;
        bTruncated = false;
    }
    void SetNoText()
    {
        text.clear();
        bEmpty = true;
        bTruncated = false;
    }
};
