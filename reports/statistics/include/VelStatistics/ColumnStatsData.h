#pragma once
// One column of the column statistics table: the column's average blood
// glucose in the display unit and its number of tests.
struct _S_COLUMN_STATS_DATA {
    double dAvgBg;
    unsigned int uiNumTests;
};
