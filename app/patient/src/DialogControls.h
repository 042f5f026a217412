#pragma once
// What the patient-record dialogs do with their controls: host a control of
// the control library through the program's control sites, find a hosted
// control by id, and read or set the members every dialog uses. UI thread only.
#include "platform/com/Guid.h"
#include "platform/locale/SatelliteBundle.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

class QVBoxLayout;
class QWidget;

namespace platform::ui {
class ControlSite;
}

namespace patient_dialogs {

// A control of class `clsid` with `controlId` inside `dialog`, its object
// name the id; null when the control cannot be created, the failure written
// to the error log with `context` ("_com_error in CDlgPhysicianInfo::OnInitDialog").
platform::ui::ControlSite* HostControl(QWidget* dialog, int controlId, const CLSID& clsid, const char* context,
                                       const platform::locale::MessageTable* errorModule);
// A push button with `caption` that calls `onClick` when clicked; null as HostControl.
platform::ui::ControlSite* HostPush(QWidget* dialog, int controlId, const std::string& caption,
                                    std::function<void()> onClick, const char* context,
                                    const platform::locale::MessageTable* errorModule);
// A masked edit taking at most `length` characters of any kind; null as HostControl.
platform::ui::ControlSite* HostTextEdit(QWidget* dialog, int controlId, int length, const char* context,
                                        const platform::locale::MessageTable* errorModule);

// A push button of a dialog: its control id and what a click does.
struct PushButton {
    int id;
    std::function<void()> click;
};
// A column of push buttons of `dialog`, `buttonWidth` wide, captioned by
// `caption(id)`, a stretch after button `gapAfter`, for the caller to lay
// out. Null when a button cannot be made (as HostControl).
QVBoxLayout* ButtonColumn(QWidget* dialog, const std::vector<PushButton>& buttons, int gapAfter, int buttonWidth,
                          const std::function<std::string(int)>& caption, const char* context,
                          const platform::locale::MessageTable* errorModule);
// Lays `dialog` out as a list with a column of push buttons beside it,
// `buttonWidth` wide, captioned by `caption(id)`, a gap after button
// `gapAfter`. False when a button cannot be made (as HostControl).
bool LayOutListAndButtons(QWidget* dialog, QWidget* list, const std::vector<PushButton>& buttons, int gapAfter,
                          int buttonWidth, const std::function<std::string(int)>& caption, const char* context,
                          const platform::locale::MessageTable* errorModule);

// The hosted control with `controlId` inside `dialog`; null when none.
platform::ui::ControlSite* Site(const QWidget* dialog, int controlId);

// Gives the keyboard focus to the control inside site `controlId`.
void FocusControl(const QWidget* dialog, int controlId);
// Moves the focus to control `target` when it is inside one of the controls
// `from` (which are about to be turned off).
void MoveFocusOff(const QWidget* dialog, std::initializer_list<int> from, int target);
// Moves the focus to `target` when it is inside one of the controls `from`.
void MoveFocusOff(const QWidget* dialog, std::initializer_list<int> from, QWidget* target);
// The texts of dialog `templateId` by control id ("dialogs/<template>.txt"
// of the satellite); empty when the satellite or the table is missing.
std::map<std::uint32_t, std::string> DialogTexts(const platform::locale::SatelliteBundle* bundle, unsigned templateId);
// Titles a page with its template's caption ("dialogs/<template>.txt", the
// template's own id), which names it on its tab and in the wizard's title.
void SetPageCaption(QWidget* page, const platform::locale::SatelliteBundle* bundle, unsigned templateId);
// String `id` of the satellite; empty when there is none or it lacks the string.
std::string ResourceString(const platform::locale::SatelliteBundle* bundle, std::uint32_t id);

// A masked edit's text.
std::string EditText(const platform::ui::ControlSite& edit);
void SetEditText(const platform::ui::ControlSite& edit, const std::string& text);
// The control's stock Enabled member and the site widget's state together,
// so the control paints greyed and takes no clicks or focus.
void EnableControl(platform::ui::ControlSite& control, bool enabled);
bool IsControlEnabled(const platform::ui::ControlSite& control);

} // namespace patient_dialogs
