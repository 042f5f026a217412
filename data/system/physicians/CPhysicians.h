#pragma once
// Physicians (table PHYSICIAN), whom the patient data store links patients
// to: list, read, add, change, delete and validate, with the rule that no
// two physicians share first name, last name and title.
#include <cstdint>

#include "VelOrviaData/VelOrviaData.h"

namespace OrviaData {

class CPhysicians {
public:
    HRESULT AddNewPhysician(VELORVIADATALib::_S_PHYSICIAN_INFO* pPhysInfo);
    HRESULT DeletePhysician(std::uint32_t orvyPhysID);
    HRESULT GetAllPhysicians(VELORVIADATALib::_S_PHYSICIAN_INFO** ppPhysInfo, std::int16_t* pNumPhys);
    HRESULT GetPhysicianInfo(VELORVIADATALib::_S_PHYSICIAN_INFO* pPhysInfo);
    HRESULT PutPhysicianInfo(VELORVIADATALib::_S_PHYSICIAN_INFO* pPhysInfo);
    HRESULT ValidatePhysicianInfo(VELORVIADATALib::_S_PHYSICIAN_INFO* pPhysInfo,
                                  VELORVIADATALib::_S_PHYSICIAN_INFO_VALIDATION* pValid);
    HRESULT GetValidationCriteria(VELORVIADATALib::_S_PHYSICIAN_INFO_CRITERIA* pValidCrit);
};

} // namespace OrviaData
