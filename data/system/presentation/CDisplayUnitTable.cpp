/*
 * Moves display units between Row values and the table through a bound 16-bit row: the record set
 * fills its fields on reading and takes them from there on writing. ReadAll walks the table once,
 * while Write searches it anew for each unit and then updates or adds.
 */
#include "presentation/CDisplayUnitTable.h"

#include "data/common/CCommonDatabase.h"
#include "platform/db/Criteria.h"
#include "platform/db/RecordBinding.h"
#include "store/OpenSet.h"

namespace OrviaData {

namespace {

// The binding refers to the fields of this object, so the row has to outlive the binding and the
// set's use of it.
struct UnitRow {
    std::int16_t category = 0;
    std::int16_t unit = 0;

    platform::db::RecordBinding Binding()
    {
        platform::db::RecordBinding binding;
        binding.bind(2, category).bind(3, unit);
        return binding;
    }
};

} // namespace

HRESULT CDisplayUnitTable::ReadAll(std::vector<Row>& rows)
{
    rows.clear();
    return TableWork("Error accessing DISPLAY_UNIT table in CCommonMeas::Initialize().", [&] {
        OpenSet set(CSystemQueries::SelectAll(CCommonDatabase::DISPLAY_UNIT), false);
        UnitRow row;
        platform::db::RecordBinding binding = row.Binding();
        set->bind(binding);
        for (; !set.Empty() && !set->eof(); set->moveNext()) rows.push_back({row.category, row.unit});
        return S_OK;
    });
}

HRESULT CDisplayUnitTable::Write(std::span<const Row> units, std::size_t& written, const char* context)
{
    written = 0;
    return TableWork(context, [&] {
        OpenSet set(CSystemQueries::SelectAll(CCommonDatabase::DISPLAY_UNIT), true);
        UnitRow row;
        platform::db::RecordBinding binding = row.Binding();
        set->bind(binding);
        for (const Row& unit : units) {
            bool found = false;
            if (!set.Empty()) {
                // The previous unit left the cursor elsewhere, so each search starts from the
                // first record; an empty set has none to move to.
                set->moveFirst();
                found =
                    set->find(platform::db::Criterion{"MeasCategoryID", platform::db::CompareOp::Equal, unit.category});
            }
            // Filled only after the search, since moving the cursor loads stored values into the
            // same bound fields.
            row = {static_cast<std::int16_t>(unit.category), static_cast<std::int16_t>(unit.unit)};
            found ? set->update(binding) : set->addNew(binding);
            // Counted only once the record is written, so an exception leaves the number stored so
            // far, which PutDisplayUnits uses to update its cache.
            ++written;
        }
        return S_OK;
    });
}

} // namespace OrviaData
