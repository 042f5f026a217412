#pragma once
// S_SCREEN_INF, the fixed description of a screen (a report control named by
// its class identifier, with the command that shows it, its name and pictures
// in the satellite bundle, its report group and stored sequence), and the
// main program's two screen tables.
#include "VelOrviaData/VelOrviaDataTypes.h"

#include <cstdint>

using VELORVIADATALib::_E_REPORT_GROUP;

struct S_SCREEN_INF {
    char szClsid[80];       // the control's class identifier with braces, as stored; zero-ended
    std::uint32_t nCmdId;   // command that shows the screen; 0 ends a table
    std::uint32_t nNameId;  // string of the screen's name
    std::uint32_t nBitmap0; // the report view's title-bar icon
    std::uint32_t nBitmap1; // item of the shortcut bar's screen groups and the custom-report dialog
    std::uint32_t nBitmap2; // item of the My Shortcuts group
    _E_REPORT_GROUP eGroup; // RPTGRP_UNKNOWN (0) for print-only rows
    std::int32_t nSequence; // the stored report's sequence; -1 while there is none
    bool bSavable;          // can be saved as a custom report (and has stored settings)
};

// The ten standard screens in menu order, then a row whose command id is 0.
inline constexpr int c_standardScreenCount = 10;
extern const S_SCREEN_INF c_standardScreens[c_standardScreenCount + 1];

// The reports that are only printed: blank logbook (command 32797), patient
// profile (32773) and meter set-up (32790). Every number 0, no terminating row.
inline constexpr int c_printOnlyScreenCount = 3;
extern const S_SCREEN_INF c_printOnlyScreens[c_printOnlyScreenCount];
