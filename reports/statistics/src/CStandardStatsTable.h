#pragma once
// The standard statistics table: 5 rows by 10 columns of one report
// period's blood-glucose statistics. Labels come from the module's
// satellite (SetLocale); SetData computes the statistics and fills the 23
// value cells in the display unit, numbers as the measurement object writes
// them. Columns 4 and 7 are empty gaps; the layout gives them the surplus
// width and takes an excess from columns 1, 5 and 8 only.
#include "reports/statistics/src/CStatsTable.h"

#include "VelMetaPatient/VelMetaPatient.h"

class CStandardStatsTable : public CStatsTable {
public:
    static constexpr int kRows = 5;
    static constexpr int kColumns = 10;

    // The numbers of one period. Bands, extremes, mean and deviation count
    // in-range readings only; HI and LO are counted apart.
    struct Statistics {
        int above = 0, within = 0, below = 0, hypo = 0; // in-range readings per band
        int hi = 0, lo = 0;                             // meter HI and LO readings
        int n = 0;                                      // in-range readings
        double sum = 0, mean = 0, highest = 0, lowest = -1, deviation = 0, testsPerDay = 0;
        double percentAbove = 0, percentWithin = 0, percentBelow = 0, percentHypo = 0;
    };

    CStandardStatsTable();

    // The statistics of `count` records (none when 0 or less) against the
    // target's levels over `days` days. A reading counts above when greater
    // than the high level, within from the low level up, below from the
    // hypo level up, else hypo. A reading whose value is no finite number
    // is no reading.
    static Statistics Compute(const VELMETAPATIENTLib::_S_REPORT_DATA* records, int count,
                              const VELMETAPATIENTLib::_S_TARGET_INFO& target, unsigned days);

    // Computes and fills the value cells. A null record array (with records
    // to read) or target raises E_POINTER. A failure while filling is logged
    // as the table's and passed on (the cells may then be partly filled).
    void SetData(VELMETAPATIENTLib::_S_REPORT_DATA* const* records, std::int32_t count,
                 const VELMETAPATIENTLib::_S_TARGET_INFO* target, unsigned days);
    // The labels of the satellite now loaded; the value cells empty until the next SetData.
    void SetLocale(unsigned long lcid) override;
    // On paper the spacing (cell margin, frame gap) is in screen pixels scaled to the printer.
    void Draw(platform::gdi::CDC& dc, const platform::gdi::CRect& area, const Fonts& fonts, bool printing) override;

    bool HasData() const { return hasData_; }
    const Statistics& GetStatistics() const { return statistics_; }

protected:
    void ClearValues() override;

private:
    void FillCells(const VELMETAPATIENTLib::_S_TARGET_INFO& target, const std::string& unit);
    void FillValues(const VELMETAPATIENTLib::_S_TARGET_INFO& target, const std::string& unit);

    bool hasData_ = false;
    Statistics statistics_;
};
