#pragma once
// Adding and editing a physician the way the physician list and the picker
// both do: the record dialog over the list, then the catalogue stores what
// the user entered. UI thread only.
#include "app/shell/frame/AppContext.h"
#include "VelOrviaData/VelOrviaData.h"

#include <cstdint>

class QWidget;

namespace patient_dialogs {

// Asks for a new physician and stores it; its new id, or 0 when the user
// cancelled. A store that fails is told with its cause and the record dialog
// comes again with what was typed, until it is stored or cancelled.
std::uint32_t AddPhysician(S_APP_CONTEXT* context, QWidget* parent, VELORVIADATALib::IPhysicians* catalogue);
// Shows the stored physician `id` for editing and stores the changes; false
// when the user cancelled. A failed store as AddPhysician; a physician that
// cannot be read raises its COM error.
bool EditPhysician(S_APP_CONTEXT* context, QWidget* parent, VELORVIADATALib::IPhysicians* catalogue, std::uint32_t id);

} // namespace patient_dialogs
