#pragma once
// The pump profile page's grid: one row per basal segment in use (start
// time, end time, flow rate), sorted by start time; a profile without a
// segment in use shows its first segment. Each row keeps the index of the
// segment it shows, so an edit or a delete acts on that segment whatever
// other segments show. A row's end time is a minute before the next row's
// start, the last row's a minute before the first row's start. Disabled, it
// forgets the selection (and gets it back when enabled) and greys its lines
// and headers. UI thread only.
#include "common/grids/CGridWnd.h"
#include "VelMetaPatient/ProfileRecords.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

class CPumpPropsGridWnd : public CGridWnd {
public:
    // Formats a time of day and a flow rate for the cells.
    using TimeText = std::function<std::string(DATE)>;
    using RateText = std::function<std::string(double)>;

    CPumpPropsGridWnd(TimeText time, RateText rate, QWidget* parent = nullptr);

    // Three columns titled `headers`, single-row selection, the last column stretched.
    void SetupColumns(const std::array<std::string, 3>& headers);
    // Shows the profile's segments; selects row 1 unless disabled.
    void ShowProfile(const VELMETAPATIENTLib::_S_BASAL_PROFILE& profile);
    // The segment a row shows; -1 outside the rows.
    int SegmentOfRow(long row) const;
    // The segment of the selected row; -1 without a selection.
    int SelectedSegment() const;
    // The row showing segment `segment`, or 0.
    long RowOfSegment(int segment) const;
    // The start-time texts of all rows.
    std::vector<std::string> StartTexts() const;
    void Disable();
    void Enable();
    bool IsDisabled() const { return disabled_; }

private:
    struct Row {
        int segment;
        double minutes; // start, minutes after midnight
        std::string cells[3];
    };
    TimeText time_;
    RateText rate_;
    std::vector<Row> rows_;
    bool disabled_ = false;
    long selectedWhenDisabled_ = 0;
};
