#pragma once
// How complication and medication entries meet their master tables
// (COMPLIC, MEDICATN) and detail tables (COMPDATA, MEDIDATA), and what an
// entry owns (its comment and its detail array).
#include <vector>

#include "FieldMap.h"
#include "JXComObj/JXComObj.h"

namespace JXComObj {

using namespace JXCOMOBJLib;

const std::vector<FieldMap>& ComplicMap();     // ID, Dat, EID, RCID, UID, Comment
const std::vector<FieldMap>& ComplicDataMap(); // Type, CID, Side (after EID)
const std::vector<FieldMap>& MedicatnMap();    // ID, Dat, EID, TCID, UID, Comment
const std::vector<FieldMap>& MediDataMap();    // MCID, Dose1-8, Unit (after EID)

void FreeComplic(tagCOMPLIC& entry);
void FreeMedicatn(tagMEDICATN& entry);

} // namespace JXComObj
