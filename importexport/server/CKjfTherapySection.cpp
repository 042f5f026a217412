/*
 * Carries the kinds of insulin a patient uses between the patient's slots and a therapy entry, and
 * picks the entry to import when a stream holds several. Export gives one entry dated today, or
 * none when the patient has no slots. Store fills all slots from one entry, has the store look up
 * each abbreviation, and puts the slots together with a mark that tells whether the patient uses
 * insulin. Both methods free the abbreviation strings through a local guard, whichever way they
 * are left.
 */
#include "importexport/server/CKjfTherapySection.h"

#include "VelKjfFormat/CodeTables.h"
#include "VelKjfFormat/DateTimeText.h"
#include "importexport/server/StoreCalls.h"

namespace ImportExport {

using namespace VELMETAPATIENTLib;
using namespace VelKjfFormat;

namespace {
constexpr std::int16_t kFileInsulins = 3;
// The patient has one slot more than the file. Export leaves the fourth out, and Store sends it
// with the insulin value 0 it was initialised with.
constexpr std::int16_t kPatientInsulins = 4;

// Codes of the insulins that tell the patient uses insulin; the unknown
// insulins (2017, 2018, 2024 to 2026) do not.
bool MeansUsesInsulin(std::int32_t code) { return (code >= 2001 && code <= 2015) || (code >= 2021 && code <= 2023); }
} // namespace

std::vector<TherapyEntry> CKjfTherapySection::Export(IPatientInsulins& insulins, const std::string& today)
{
    std::int32_t usesInsulin = 0;
    TaskArray<_S_PATIENT_INSULIN> slots;
    const HRESULT hr = insulins.GetInsulinsInfo(&usesInsulin, slots.Address(), slots.Count());
    struct Abbreviations { // the slots' strings belong to the caller
        TaskArray<_S_PATIENT_INSULIN>& s;
        ~Abbreviations()
        {
            for (auto& slot : s) SysFreeString(slot.pszInsAbbr);
        }
    } abbreviations{slots};
    // Checked only after the guard exists, so strings in the slots are freed even when the check
    // throws.
    CheckExportRead(hr, "the patient's insulins");
    if (slots.Size() == 0) return {};
    TherapyEntry entry;
    entry.record.m_szDate = today;
    for (std::size_t i = 0; i < slots.Size() && i < kFileInsulins; ++i)
        entry.record.m_lInsType[i] = InsulinToFile(slots[i].eInsulin);
    return {entry};
}

// The latest date wins, and of equal dates the first entry, because only a strictly later one
// replaces it. Entries without a date are passed over. If none has a date, the result is a default
// entry; only an empty list gives no value.
template <class Entry>
std::optional<Entry> CKjfTherapySection::Latest(const std::vector<Entry>& entries)
{
    if (entries.empty()) return std::nullopt;
    Entry kept{};
    std::optional<double> keptDate;
    for (const Entry& entry : entries) {
        const auto date = FromDateTimeTexts(entry.record.m_szDate);
        if (date && (!keptDate || *date > *keptDate)) {
            kept = entry;
            keptDate = date;
        }
    }
    return kept;
}

// The template's body is in this source file, so callers elsewhere can use it only for the types
// named here. Another entry type needs its own line.
template std::optional<TherapyEntry> CKjfTherapySection::Latest(const std::vector<TherapyEntry>&);
template std::optional<TherapyPlanEntry> CKjfTherapySection::Latest(const std::vector<TherapyPlanEntry>&);

void CKjfTherapySection::Store(const TherapyEntry& entry, VELORVIADATALib::IInsulins& names, IPatientInsulins& insulins,
                               std::vector<RefusedSetting>& refused)
{
    _S_PATIENT_INSULIN slots[kPatientInsulins]{};
    struct Abbreviations {
        _S_PATIENT_INSULIN* s;
        ~Abbreviations()
        {
            for (int i = 0; i < kPatientInsulins; ++i) SysFreeString(s[i].pszInsAbbr);
        }
    } abbreviations{slots};
    std::int32_t usesInsulin = 0;
    for (std::int16_t i = 0; i < kPatientInsulins; ++i) {
        slots[i].nInsNumber = static_cast<std::int16_t>(i + 1);
        if (i < kFileInsulins) {
            const std::int32_t code = entry.record.m_lInsType[i];
            slots[i].eInsulin = static_cast<_E_INSULIN>(InsulinFromFile(code));
            // One known insulin among the three is enough. The test is on the file's code, not on
            // the converted value.
            if (MeansUsesInsulin(code)) usesInsulin = 1;
        }
        BSTR name = nullptr;
        CheckStore(names.GetInsulinName(slots[i].eInsulin, &name, &slots[i].pszInsAbbr), "insulin name");
        // Only the abbreviation is kept; the full name is freed at once.
        SysFreeString(name);
    }
    if (!IsRefused(insulins.PutInsulinsInfo(usesInsulin, slots, kPatientInsulins), "the patient's insulins")) return;
    RefusedSetting named{refused_text::kInsulins, {}, 0, {}};
    std::string given;
    // The text is built from abbreviations the guard still owns, and names the file's three
    // insulins without the fourth slot.
    for (int i = 0; i < kFileInsulins; ++i)
        given += (i == 0 ? "" : ", ") + platform::com::BstrToUtf8(slots[i].pszInsAbbr);
    named.values = {given};
    refused.push_back(RefusedByCode(named));
}

} // namespace ImportExport
