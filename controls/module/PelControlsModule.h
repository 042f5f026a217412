#pragma once
// The control module's shared services: registration of its classes from
// the registrar scripts it carries, and its About dialog.
#include "platform/com/HResult.h"

class QWidget;

// Registrar scripts carried by the module (resource type "REGISTRY").
inline constexpr unsigned kPelControlsLibScript = 100;
inline constexpr unsigned kPelFrameScript = 101;
inline constexpr unsigned kPelFramePropPageScript = 102;

// Runs script `id` of this module with %MODULE% as the module's own path.
HRESULT PelUpdateRegistry(unsigned id, bool registering);
// Shows the module's About dialog (modally, through the modal-run seam).
void ShowPelAboutBox(QWidget* parent);
