#pragma once
// The six tables of a patient and how their columns meet the records:
// PATIENT, ADDRESS, DEVICE, INSURANC and TARGET in the database folder,
// MEALCLAS in the data folder; each keyed by the patient's ID.
#include <vector>

#include "FieldMap.h"

namespace JXComObj {

struct PatientTable {
    const char* name;     // table name
    bool shared;          // in the data folder rather than the database folder
    unsigned short flag;  // the patient object's flag of the record
    const std::vector<FieldMap>& map; // columns after ID, in the readers' order
};

const std::vector<FieldMap>& PatientData1Map(); // including ID first
const std::vector<FieldMap>& PatientData2Map();
const std::vector<FieldMap>& PatientData3Map();
const std::vector<FieldMap>& PatientData4Map();
const std::vector<FieldMap>& PatientData5Map();
const std::vector<FieldMap>& PatientData6Map();

// Records 2 to 6 in the order they are inserted and stored.
const std::vector<PatientTable>& PatientDetailTables();

} // namespace JXComObj
