#include "platform/legacydb/src/RowIdentities.h"

#include <strings.h>

#include <utility>

namespace platform::legacydb {

std::vector<std::string> RowIdentity(const std::string& table)
{
    static const std::pair<const char*, std::vector<std::string>> identities[] = {
        {"GIDTAB", {"Name"}},
        {"LPUSERS", {"UID"}},
        {"DATABASE", {"DBID"}},
        {"USEDB", {"DBID", "UID"}},
        {"GROUPREP", {"ID"}},
        {"LOCKS", {"ID"}},
        {"MEALCLAS", {"ID"}},
        {"PUMP", {"ID", "Dat", "Tim", "Soll"}},
        {"CODING", {"CID"}},
        {"UNIT", {"MID"}},
        {"RECALL", {"Type", "CID"}},
        {"PATIENT", {"ID"}},
        {"ADDRESS", {"ID"}},
        {"DEVICE", {"ID"}},
        {"INSURANC", {"ID"}},
        {"TARGET", {"ID"}},
        {"EREF", {"ID", "DID", "MID", "ENR"}},
        {"LOGBOOK", {"ID", "Dat", "Tim"}},
        {"MEASURE", {"ID", "MID", "Dat", "Tim"}},
        {"NOTE", {"ID", "Dat", "Tim"}},
        {"VISIT", {"ID", "Dat"}},
        {"THERAPY", {"ID", "Dat"}},
        {"THERPLAN", {"ID", "Dat"}},
        {"MEDICATN", {"EID"}},
        {"MEDIDATA", {"EID", "MCID"}},
        {"COMPLIC", {"EID"}},
        {"COMPDATA", {"EID", "Type", "CID"}},
        {"EDUCATN", {"ID", "Dat", "Start", "Type"}},
        {"QOL", {"ID", "Dat"}},
    };
    for (const auto& [name, columns] : identities)
        if (strcasecmp(name, table.c_str()) == 0) return columns;
    return {};
}

} // namespace platform::legacydb
