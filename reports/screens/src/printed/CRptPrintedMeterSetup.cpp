/*
 * Builds the blocks of the meter set-up report in the order they are printed. The number of pump
 * blocks depends on the patient's basal profiles and on whether the pump is on, so the model must
 * hold the patient before this runs.
 */
#include "reports/screens/src/printed/CRptPrintedMeterSetup.h"

#include "reports/screens/src/blocks/CBlockBgTargets.h"
#include "reports/screens/src/blocks/CBlockEvents.h"
#include "reports/screens/src/blocks/CBlockInsulins.h"
#include "reports/screens/src/blocks/CBlockMeterSettings.h"
#include "reports/screens/src/blocks/CBlockPump.h"
#include "reports/screens/src/blocks/CBlockRegimen.h"
#include "reports/screens/src/blocks/CBlockTimeBlocks.h"
#include "reports/screens/src/blocks/CBlockTips.h"

#include "VelReport/CReportCommon.h"

using namespace VELMETAPATIENTLib;

void CRptPrintedMeterSetup::CreatePrintedReport()
{
    m_reportName = GetReportCommon()->GetTitle().value_or(std::string());
    CReportPrinted::CreatePrintedReport();
    AddBlock(std::make_unique<CBlockTimeBlocks>(this));
    AddBlock(std::make_unique<CBlockBgTargets>(this));
    AddBlock(std::make_unique<CBlockInsulins>(this));
    AddBlock(std::make_unique<CBlockEvents>(this));
    AddBlock(std::make_unique<CBlockMeterSettings>(this));

    auto pump = CBlockProfile::Query<IPump>(GetReportCommon()->GetMetaPatient().Get());
    _S_BASAL_PROFILE* raw = nullptr;
    std::int16_t profiles = 0;
    platform::com::CheckHr(pump->GetAllBasalProfiles(&raw, &profiles));
    // Only the number of profiles is needed here, so the array is freed at once.
    CoTaskMemFree(raw);
    std::int32_t enabled = 0;
    platform::com::CheckHr(pump->GetPumpStatus(&enabled));
    // Added even when the pump is off or no profile is stored. With three profiles, a pump that is
    // on gets blocks 0, 1 and 2, and one that is off gets only block 0.
    AddBlock(std::make_unique<CBlockPump>(this, 0));
    if (enabled == 1)
        for (int i = 1; i < profiles; ++i) AddBlock(std::make_unique<CBlockPump>(this, i));

    AddBlock(std::make_unique<CBlockTips>(this));
    // Night first, then before breakfast to evening.
    AddBlock(std::make_unique<CBlockRegimen>(this, std::int16_t(VELORVIADATALib::TMBLK_NIGHT)));
    // Relies on these identifiers being consecutive, with night outside their range.
    for (std::int16_t block = VELORVIADATALib::TMBLK_BEFORE_BFAST; block <= VELORVIADATALib::TMBLK_EVENING; ++block)
        AddBlock(std::make_unique<CBlockRegimen>(this, block));
}
