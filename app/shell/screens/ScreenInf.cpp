#include "app/shell/screens/ScreenInf.h"

using namespace VELORVIADATALib;

// Class identifier texts exactly as they are stored with the reports.
// clang-format off
const S_SCREEN_INF c_standardScreens[c_standardScreenCount + 1] = {
    {"{64E09EA2-1AAC-11D4-A1D6-00E0291C5B71}", 32823, 1000, 333, 335, 358, RPTGRP_PERSONAL, -1, false}, // welcome
    {"{406D74A4-1F5D-11D4-A1DA-00E0291C5B71}", 32824, 1002, 317, 316, 361, RPTGRP_PERSONAL, -1, false}, // diary
    {"{255643E6-623C-11D4-A1FA-00E0291C5B71}", 32825, 1001, 331, 330, 360, RPTGRP_PERSONAL, -1, false}, // web links
    {"{799BBD22-46B1-11D4-82B8-0000C0445AE9}", 32826, 1004, 325, 324, 324, RPTGRP_STANDARD, -1, true},  // one-page summary
    {"{FEE3DBD4-388A-11D4-87A6-00E02922FE4C}", 32827, 1003, 323, 322, 322, RPTGRP_STANDARD, -1, true}, // logbook
    {"{C9EABE92-2CF8-11D4-B6DD-00E02922F55B}", 32828, 1005, 329, 328, 328, RPTGRP_STANDARD, -1, true}, // trend
    {"{C9324629-43BD-11D4-82B5-0000C0445AE9}", 32829, 1006, 313, 312, 312, RPTGRP_STANDARD, -1, true}, // average day
    {"{C9324622-43BD-11D4-82B5-0000C0445AE9}", 32830, 1007, 315, 314, 314, RPTGRP_STANDARD, -1, true}, // average week
    {"{C932462B-43BD-11D4-82B5-0000C0445AE9}", 32831, 1008, 327, 326, 326, RPTGRP_STANDARD, -1, true}, // target range
    {"{74870802-4625-11D4-82B7-0000C0445AE9}", 32832, 1009, 320, 319, 319, RPTGRP_STANDARD, -1, true},  // hypo measurements
    {"", 0, 0, 0, 0, 0, RPTGRP_UNKNOWN, -1, false},
};
// clang-format on

// These texts keep the lower-case "11d4" they were first stored with.
const S_SCREEN_INF c_printOnlyScreens[c_printOnlyScreenCount] = {
    {"{79E44340-7DA7-11d4-9C32-00105AC9707C}", 0, 0, 0, 0, 0, RPTGRP_UNKNOWN, -1, false}, // blank logbook
    {"{B2D88861-7A8D-11d4-A207-00E0291C5B71}", 0, 0, 0, 0, 0, RPTGRP_UNKNOWN, -1, false}, // patient profile
    {"{B2D88860-7A8D-11d4-A207-00E0291C5B71}", 0, 0, 0, 0, 0, RPTGRP_UNKNOWN, -1, false}, // meter set-up
};
