/*
 * Detects that a patient's profile rows changed between loading and saving. Take turns the rows of
 * each table behind the given areas into one text and keeps it by table; Require reads the same
 * tables again and compares the texts. Both walk c_areaTables, so a table missing there is neither
 * kept nor checked.
 */
#include "server/CLoadedProfileRows.h"

#include "AreaWork.h"
#include "PatientRow.h"
#include "server/ChangeBits.h"

namespace MetaPatient {

namespace {

using Table = CCommonDatabase::TableIndex;
namespace bits = ChangeBits;

// The tables each profile area rewrites when it saves.
struct AreaTable {
    std::uint32_t area;
    int table;
};
// An area may have several tables, as the pump has three, and a table may serve two areas.
// METER_OPTIONS stands under tips and meter options but has one kept text, so taking either area
// renews it for both.
constexpr AreaTable c_areaTables[] = {
    {bits::kWorkdays, Table::WORKDAYS},
    {bits::kInsulins, Table::PATIENT_INSULINS},
    {bits::kEvents, Table::PATIENT_EVENTS},
    {bits::kPhysicians, Table::PATIENT_PHYSICIAN},
    {bits::kMeters, Table::PATIENT_METER},
    {bits::kTargets, Table::TARGETS},
    {bits::kTimeBlocks, Table::TIME_BLOCKS},
    {bits::kRegimen, Table::REGIMEN},
    {bits::kPump, Table::PUMP},
    {bits::kPump, Table::BASAL_PROFILE},
    {bits::kPump, Table::BASAL_PROFILE_SEGMENTS},
    {bits::kTips, Table::METER_TIP_MESSAGES},
    {bits::kTips, Table::METER_OPTIONS}, // its tip flag
    {bits::kMeterOptions, Table::METER_OPTIONS},
    {bits::kMeterLanguage, Table::METER_LANGUAGE},
};

// Every row of the patient in `table`, in the order stored, every value
// with its kind, as one text. Raises platform::db::DbError.
std::string ReadRows(int table, std::uint32_t patientId)
{
    Statement statement = CPatientQueries::SelectByPatient(table, patientId);
    // The texts are compared as a whole, so unchanged rows must come back in the same order at
    // each read.
    statement.sql += " ORDER BY rowid";
    ServerSet set(statement, false);
    std::string rows;
    for (; !set.Empty() && !set->eof(); set->moveNext()) {
        for (int i = 0; i < set->fieldCount(); ++i) {
            const platform::db::Value& v = set->value(i);
            // The kind goes before the value, so a missing value and an empty text differ although
            // nothing follows the colon in either. The separators keep neighbouring values and
            // rows from running together.
            rows += std::to_string(static_cast<int>(v.kind())) + ':' + (v.isMissing() ? "" : v.toText()) + '\x1f';
        }
        rows += '\x1e';
    }
    return rows;
}

} // namespace

HRESULT CLoadedProfileRows::Take(std::uint32_t patientId, std::uint32_t areas)
{
    return AreaWork("in CLoadedProfileRows::Take()", [&] {
        // Works on a copy, so that a read that raises halfway leaves the rows taken before
        // untouched.
        std::map<int, std::string> taken = rows_;
        // A new patient gets an empty text, the same that ReadRows gives when a table holds no
        // rows for an id.
        for (const AreaTable& t : c_areaTables)
            if (areas & t.area) taken[t.table] = patientId == 0 ? std::string() : ReadRows(t.table, patientId);
        rows_ = std::move(taken);
        return S_OK;
    });
}

HRESULT CLoadedProfileRows::Require(std::uint32_t patientId, std::uint32_t areas) const
{
    if (patientId == 0) return S_OK;
    return AreaWork("in CLoadedProfileRows::Require()", [&] {
        for (const AreaTable& t : c_areaTables) {
            if (!(areas & t.area)) continue;
            const auto loaded = rows_.find(t.table);
            // A table that was never taken has nothing to compare with and passes.
            if (loaded == rows_.end() || loaded->second == ReadRows(t.table, patientId)) continue;
            char name[64] = {};
            CCommonDatabase::GetTableName(t.table, name, sizeof name);
            throw platform::db::DbError(platform::db::kErrUpdateConflict,
                                        "The rows of patient " + std::to_string(patientId) + " in " + name +
                                            " were changed by another user since they were read; nothing was written.",
                                        "CoMetaPatient::Save");
        }
        return S_OK;
    });
}

} // namespace MetaPatient
