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
    for (std::size_t i = 0; i < kTimeBlocks && i < entries.Size(); ++i) {
        plan.record.m_fInsulin[0][i] = static_cast<float>(entries[i].dIns1Dose);
        plan.record.m_fInsulin[1][i] = static_cast<float>(entries[i].dIns2Dose);
        plan.record.m_fInsulin[2][i] = static_cast<float>(entries[i].dIns3Dose);
    }
    return plan;
}

void CKjfTherapyPlanSection::Store(const TherapyPlanEntry& entry, IRegimen& regimen)
{
    _S_REGIMEN entries[kTimeBlocks]{};
    for (std::size_t i = 0; i < kTimeBlocks; ++i) {
        entries[i].eTimeBlock = static_cast<_E_TIME_BLOCK>(i + 1);
        entries[i].dIns1Dose = FileFloatToDouble(entry.record.m_fInsulin[0][i]);
        entries[i].dIns2Dose = FileFloatToDouble(entry.record.m_fInsulin[1][i]);
        entries[i].dIns3Dose = FileFloatToDouble(entry.record.m_fInsulin[2][i]);
    }
    CheckStore(regimen.PutAllRegimenDefaults(entries, static_cast<std::int16_t>(kTimeBlocks)), "the insulin regimen");
}

} // namespace ImportExport
