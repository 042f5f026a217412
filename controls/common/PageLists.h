#pragma once
// Drop-list texts several property pages share.
#include <QString>

#include <vector>

inline const std::vector<QString> kBorderEntries = {"0 - None",   "1 - Regular", "2 - Raised",
                                                        "3 - Sunken", "4 - Bump",    "5 - Etched"};
inline const std::vector<QString> kPositionEntries = {
    "0 - Top Left",     "1 - Middle Left",  "2 - Bottom Left",  "3 - Top Center",  "4 - Middle Center",
    "5 - Bottom Center", "6 - Top Right",   "7 - Middle Right", "8 - Bottom Right"};
inline const std::vector<QString> kAlignmentEntries = {"0 - Left Justify", "1 - Right Justify"};
inline const std::vector<QString> kPictureStyleEntries = {"0 - User Defined", "1 - Style #1", "2 - Style #2",
                                                              "3 - Style #3"};
