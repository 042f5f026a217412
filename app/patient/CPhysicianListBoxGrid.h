#pragma once
// The list of physicians the physician list and the physician picker show:
// a list-box grid whose rows are physicians, each row's text made from the
// row format of the program's satellite (string 61361, printf-style, filled
// with last name, first name and title) and its data word the physician's
// id. The application context gives the satellite and the palette. UI thread only.
#include "app/patient/CAppListBoxGrid.h"
#include "VelOrviaData/VelOrviaData.h"

#include <cstdint>
#include <string>
#include <vector>

class CPhysicianListBoxGrid : public CAppListBoxGrid {
public:
    // Strings of the program's satellite every physician list uses.
    static constexpr std::uint32_t IDS_PHYSICIAN_COLUMNS = 61360; // title TAB width, pair after pair
    static constexpr std::uint32_t IDS_PHYSICIAN_ROW = 61361;     // last name, first name, title

    explicit CPhysicianListBoxGrid(S_APP_CONTEXT* context);

    // Adds the physician's row: the format string `formatStringId` filled
    // with last name, first name and title; its data the physician's id.
    // False when the row could not be made (nothing is added then).
    bool AddPhysician(const VELORVIADATALib::_S_PHYSICIAN_INFO& record, std::uint32_t formatStringId);
    // The data of the first selected row; 0 when none is selected.
    std::uint32_t GetSelectedPhysicianId() const;
    // The grid row holding the physician; 0 when none does.
    long FindPhysician(std::uint32_t orvyPhysicianID) const;

    // Refills the grid with the catalogue's physicians, leaving out the ids
    // of `excluded`, and selects the row of `selectId`, else row 1. A failing
    // catalogue call is raised as a COM error after the rows read so far
    // have been added.
    void Fill(VELORVIADATALib::IPhysicians* catalogue, std::uint32_t selectId,
              const std::vector<std::uint32_t>& excluded = {});
};
