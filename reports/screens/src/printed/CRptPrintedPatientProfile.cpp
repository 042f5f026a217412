/*
 * Builds the patient profile's blocks in printing order. The number of physicians assigned to the
 * patient decides how many physician blocks there are, so the model must hold the patient before
 * this runs; the other blocks are added once each, whatever their data.
 */
#include "reports/screens/src/printed/CRptPrintedPatientProfile.h"

#include "reports/screens/src/blocks/CBlockAddress.h"
#include "reports/screens/src/blocks/CBlockBgTargets.h"
#include "reports/screens/src/blocks/CBlockEvents.h"
#include "reports/screens/src/blocks/CBlockInsulins.h"
#include "reports/screens/src/blocks/CBlockMeters.h"
#include "reports/screens/src/blocks/CBlockPhysician.h"
#include "reports/screens/src/blocks/CBlockTimeBlocks.h"
#include "reports/screens/src/blocks/CBlockWorkdays.h"

#include "VelReport/CReportCommon.h"

using namespace VELMETAPATIENTLib;

void CRptPrintedPatientProfile::CreatePrintedReport()
{
    m_reportName = GetReportCommon()->GetTitle().value_or(std::string());
    CReportPrinted::CreatePrintedReport();
    AddBlock(std::make_unique<CBlockAddress>(this));
    auto assigned = CBlockProfile::Query<IPatientPhysicians>(GetReportCommon()->GetMetaPatient().Get());
    std::uint32_t* ids = nullptr;
    std::int16_t count = 0;
    platform::com::CheckHr(assigned->GetAssignedPhysicians(&ids, &count));
    // The ids are not kept: a physician block gets only its index.
    CoTaskMemFree(ids);
    AddBlock(std::make_unique<CBlockPhysician>(this, 0)); // the heading, also without a physician
    // Starts at 1 because block 0 is already there: counts of 0 and 1 both give one block, 3 gives
    // three.
    for (int i = 1; i < count; ++i) AddBlock(std::make_unique<CBlockPhysician>(this, i));
    AddBlock(std::make_unique<CBlockBgTargets>(this));
    AddBlock(std::make_unique<CBlockInsulins>(this));
    AddBlock(std::make_unique<CBlockTimeBlocks>(this));
    AddBlock(std::make_unique<CBlockWorkdays>(this));
    AddBlock(std::make_unique<CBlockEvents>(this));
    AddBlock(std::make_unique<CBlockMeters>(this));
}
