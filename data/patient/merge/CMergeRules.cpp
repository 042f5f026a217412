#include "CMergeRules.h"

#include <cmath>

#include "platform/sys/OleDate.h"

namespace MetaPatient {

CMergeRules::~CMergeRules() = default;

bool CMergeRules::IsValidMeasDate(DATE date)
{
    if (date == 0.0 || !std::isfinite(date)) return false;
    SYSTEMTIME calendar{};
    if (!VariantTimeToSystemTime(date, &calendar)) return false;
    return calendar.wYear >= 100 && calendar.wYear <= 9999 && calendar.wMonth >= 1 && calendar.wMonth <= 12 &&
           calendar.wDay >= 1 && calendar.wDay <= 31;
}

void CMergeRules::StoredIndex::Build(platform::db::Recordset& stored)
{
    rows_.clear();
    set_ = &stored;
    if (stored.recordCount() == 0) return;
    const int column = stored.fieldIndex("DateTime");
    for (stored.moveFirst(); !stored.eof(); stored.moveNext())
        rows_.emplace(stored.value(column).toDouble(), stored.bookmark());
}

} // namespace MetaPatient
