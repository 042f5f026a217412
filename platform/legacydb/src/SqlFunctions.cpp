#include "platform/legacydb/src/SqlFunctions.h"

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "platform/text/CaseFold.h"
#include "platform/text/Collation.h"

namespace platform::legacydb {

namespace {

int CollateNoCase(void*, int lengthA, const void* a, int lengthB, const void* b)
{
    return platform::text::CollateNoCase(std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(lengthA)),
                                         std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(lengthB)));
}

void Fold(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    const std::string folded = platform::text::FoldedText(
        std::string_view(text ? text : "", static_cast<std::size_t>(sqlite3_value_bytes(arguments[0]))));
    sqlite3_result_text(context, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

} // namespace

int RegisterSqlFunctions(sqlite3* handle)
{
    if (!platform::text::CollationAvailable()) return SQLITE_ERROR;
    int rc = sqlite3_create_collation_v2(handle, "UNICODE_NOCASE", SQLITE_UTF8, nullptr, CollateNoCase, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(handle, "FOLD", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, Fold, nullptr,
                                        nullptr, nullptr);
    return rc;
}

} // namespace platform::legacydb
