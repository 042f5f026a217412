#pragma once
// The items of the user's own group on the main window's shortcut bar
// (table MY_ORVIA): what each item shows (its kind and identifier are the
// main program's business) and its place in the group.
#include <cstdint>

#include "VelOrviaData/VelOrviaData.h"

namespace OrviaData {

class CMyOrvia {
public:
    HRESULT AddItem(VELORVIADATALib::_S_MY_ORVIA_ITEM* pItem);
    // Replaces every item by `pItems` (each given its new sequence) in one
    // transaction: a write the database refuses leaves all as they were.
    HRESULT ReplaceAllItems(VELORVIADATALib::_S_MY_ORVIA_ITEM* pItems, std::int16_t nNumItems);
    HRESULT GetAllItems(VELORVIADATALib::_S_MY_ORVIA_ITEM** ppItems, std::int16_t* pNumItems);
    HRESULT GetItem(VELORVIADATALib::_S_MY_ORVIA_ITEM* pItem);
    HRESULT RemoveAllItems();
    HRESULT RemoveItem(std::int16_t nSequence);
    HRESULT ValidateMyOrviaItem(VELORVIADATALib::_S_MY_ORVIA_ITEM* pItem,
                                VELORVIADATALib::_S_MY_ORVIA_ITEM_VALIDATION* pValid);
    HRESULT GetValidationCriteria(VELORVIADATALib::_S_MY_ORVIA_ITEM_CRITERIA* pValidCrit);
};

} // namespace OrviaData
