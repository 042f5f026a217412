#pragma once
// How the code, unit and recall records meet the columns of CODING, UNIT and RECALL.
#include <vector>

#include "FieldMap.h"

namespace JXComObj {

const std::vector<FieldMap>& CodingMap(); // CID, PCID, Lev, Pos, Flags, Text
const std::vector<FieldMap>& UnitMap();   // MID ... Qual8
const std::vector<FieldMap>& RecallMap(); // Type, CID, Interval, Comment

} // namespace JXComObj
