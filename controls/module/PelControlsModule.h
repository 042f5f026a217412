#pragma once
// The control module's shared services: registration of its classes from
// the registrar scripts it carries, and its About dialog.
#include "platform/com/HResult.h"

class QWidget;

// Registrar scripts carried by the module (resource type "REGISTRY").
inline constexpr unsigned kPelControlsLibScript = 100;
inline constexpr unsigned kPelFrameScript = 101;
inline constexpr unsigned kPelFramePropPageScript = 102;
inline constexpr unsigned kPelTextScript = 103;
inline constexpr unsigned kPelTextPropPageScript = 104;
inline constexpr unsigned kPelScrollScript = 105;
inline constexpr unsigned kPelScrollPropPageScript = 106;
inline constexpr unsigned kPelCheckScript = 107;
inline constexpr unsigned kPelCheckPropPageScript = 108;
inline constexpr unsigned kPelRadioScript = 109;
inline constexpr unsigned kPelRadioPropPageScript = 110;
inline constexpr unsigned kPelPushScript = 111;
inline constexpr unsigned kPelPushPropPageScript = 112;
inline constexpr unsigned kPelPushPicsPropPageScript = 113;
inline constexpr unsigned kPelComboScript = 114;
inline constexpr unsigned kPelComboPropPageScript = 115;
inline constexpr unsigned kPelMEditScript = 120;
inline constexpr unsigned kPelMEditPropPageScript = 121;
inline constexpr unsigned kPelMEditPropPageMoreScript = 122;
inline constexpr unsigned kPelTabsScript = 123;
inline constexpr unsigned kPelTabsPropPageScript = 124;
inline constexpr unsigned kPelDEditScript = 130;
inline constexpr unsigned kPelDEditPropPageScript = 131;

// Runs script `id` of this module with %MODULE% as the module's own path.
HRESULT PelUpdateRegistry(unsigned id, bool registering);
// Shows the module's About dialog (modally, through the modal-run seam).
void ShowPelAboutBox(QWidget* parent);
