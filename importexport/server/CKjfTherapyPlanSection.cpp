/*
 * Copies the insulin regimen between the patient and a single plan entry. The entry holds doses as
 * a table with the dose number as the row and the time block as the column, while the store has
 * one record per block with three dose fields, so both methods swap rows and columns. Store hands
 * over all eight blocks in one call, which is taken or refused as a whole. After a refusal it has
 * the store check the same records again to find the dose to name.
 */
#include "importexport/server/CKjfTherapyPlanSection.h"

#include "importexport/server/StoreCalls.h"

namespace ImportExport {

using namespace VELMETAPATIENTLib;
using namespace VelKjfFormat;

namespace {
constexpr std::size_t kTimeBlocks = 8;
}

TherapyPlanEntry CKjfTherapyPlanSection::Export(IRegimen& regimen, const std::string& today)
{
    TaskArray<_S_REGIMEN> entries;
    CheckExportRead(regimen.GetAllRegimenDefaults(entries.Address(), entries.Count()), "the insulin regimen");
    TherapyPlanEntry plan;
    plan.record.m_szDate = today;
    // A regimen with fewer than eight entries fills only the first columns, and one with more is
    // cut at eight.
    for (std::size_t i = 0; i < kTimeBlocks && i < entries.Size(); ++i) {
        plan.record.m_fInsulin[0][i] = static_cast<float>(entries[i].dIns1Dose);
        plan.record.m_fInsulin[1][i] = static_cast<float>(entries[i].dIns2Dose);
        plan.record.m_fInsulin[2][i] = static_cast<float>(entries[i].dIns3Dose);
    }
    return plan;
}

void CKjfTherapyPlanSection::Store(const TherapyPlanEntry& entry, IRegimen& regimen,
                                   std::vector<RefusedSetting>& refused)
{
    _S_REGIMEN entries[kTimeBlocks]{};
    for (std::size_t i = 0; i < kTimeBlocks; ++i) {
        // Column i belongs to time block i + 1, so the blocks run from 1 to 8.
        entries[i].eTimeBlock = static_cast<_E_TIME_BLOCK>(i + 1);
        entries[i].dIns1Dose = FileFloatToDouble(entry.record.m_fInsulin[0][i]);
        entries[i].dIns2Dose = FileFloatToDouble(entry.record.m_fInsulin[1][i]);
        entries[i].dIns3Dose = FileFloatToDouble(entry.record.m_fInsulin[2][i]);
    }
    if (!IsRefused(regimen.PutAllRegimenDefaults(entries, static_cast<std::int16_t>(kTimeBlocks)),
                   "the insulin regimen"))
        return;
    // Why: the first dose the store's own check refuses, with its range.
    RefusedSetting named{refused_text::kRegimen, {}, 0, {}};
    _S_REGIMEN_VALIDATION valid[kTimeBlocks]{};
    _S_REGIMEN_CRITERIA criteria{};
    regimen.ValidateRegimen(entries, valid, static_cast<std::int16_t>(kTimeBlocks));
    // The range comes from the criteria, so no dose is named when they cannot be read.
    if (SUCCEEDED(regimen.GetValidationCriteria(&criteria)))
        for (std::size_t i = 0; i < kTimeBlocks; ++i)
            for (const auto& [result, dose] : {std::pair{valid[i].dIns1Dose, entries[i].dIns1Dose},
                                               std::pair{valid[i].dIns2Dose, entries[i].dIns2Dose},
                                               std::pair{valid[i].dIns3Dose, entries[i].dIns3Dose}})
                if (result != VELORVIADATALib::DATA_VALID && named.reason == 0) {
                    // Setting the reason also stops the search, as the condition asks for 0. Doses
                    // are looked at block by block, and within a block from the first to the
                    // third.
                    named.reason = refused_text::kDoseOutsideRange;
                    named.reasonInserts = {NumberText(dose), NumberText(criteria.fpInsDose.dMinValue),
                                           NumberText(criteria.fpInsDose.dMaxValue)};
                }
    if (named.reason == 0) RefusedByCode(named);
    refused.push_back(named);
}

} // namespace ImportExport
