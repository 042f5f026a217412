#pragma once
// How the operator, address and database records meet the columns of
// LPUSERS and DATABASE.
#include <vector>

#include "FieldMap.h"

namespace JXComObj {

const std::vector<FieldMap>& UserData1Map();   // UID, Title ... Admin, Deleted
const std::vector<FieldMap>& UserData2Map();   // Street1 ... KindOf
const std::vector<FieldMap>& DatabaseMap();    // DBID ... Gast

} // namespace JXComObj
