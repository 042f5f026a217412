#pragma once
// What the patient sheet and the new-patient wizard do with their pages
// alike: check the pages the user has shown before any is stored, store
// them in page order, and print the patient profile with the pages' current
// values. UI thread only.
#include "app/shell/frame/AppContext.h"

#include "app/shell/sheets/COrvPropertySheetBase.h"

#include <functional>
#include <memory>
#include <set>

class CDlgPatientGenProp;

namespace patient_dialogs {

// "Unexpected Error": a page could not store its values.
inline constexpr std::uint32_t MSG_UNEXPECTED_ERROR = 0x4F2F0029;

// Validates the active page, then the other pages in `shown` in page order;
// the first that refuses is made active and shows its error. Its index, or
// -1 when all are acceptable.
int ValidateShownPages(COrvPropertySheetBase& sheet, const std::set<int>& shown);
// Stores the pages in `shown` in page order. A page whose store call fails
// (it has logged why) stops it: "Unexpected Error" is shown over the sheet
// and the result is false.
bool ApplyShownPages(COrvPropertySheetBase& sheet, const std::set<int>& shown);
// How OK (or Finish) ends: the shown pages stored in the patient and the
// patient stored by `store` (none: storing is the caller's after the frame),
// the frame then ended with IDOK; a page that could not store its values
// (ApplyShownPages), the frame ended with IDCANCEL; or `store` failed (it has
// told why and put the patient back as stored), the frame staying open with
// what was typed, for the clinic to try again.
enum class Finished { Stored, ApplyFailed, StoreFailed };
Finished ApplyAndStore(COrvPropertySheetBase& sheet, const std::set<int>& shown, const std::function<bool()>& store);
// Validates the active page (its error shown on refusal, nothing printed),
// then prints the profile of a scratch patient that every page and the
// general page's record fill. A scratch patient that cannot be made raises
// its COM error.
void PrintPages(COrvPropertySheetBase& sheet, S_APP_CONTEXT* context, CDlgPatientGenProp* general);

// The print panel's notification `code` (Shift+Tab, Tab, F1 or Print,
// whose code both frames share) acted on: focus, page help, or printing,
// whose failure is logged with `printContext`.
void OnPrintPanelNotify(COrvPropertySheetBase& sheet, unsigned code, S_APP_CONTEXT* context,
                        CDlgPatientGenProp* general, const char* printContext);

// Makes the frame's two button panels (once) and hands them to it; false
// when a button cannot be made.
template <class Left, class Right>
bool CreatePanels(COrvPropertySheetBase& sheet, S_APP_CONTEXT* context, std::unique_ptr<Left>& left,
                  std::unique_ptr<Right>& right)
{
    if (left) return true;
    auto madeLeft = std::make_unique<Left>(context);
    auto madeRight = std::make_unique<Right>(context);
    if (!madeLeft->Create(&sheet) || !madeRight->Create(&sheet)) return false;
    sheet.SetLeftPanel(madeLeft.get());
    sheet.SetRightPanel(madeRight.get());
    left = std::move(madeLeft);
    right = std::move(madeRight);
    return true;
}

// The notification code of both frames' Print buttons.
inline constexpr unsigned kNotifyPrint = 8;

} // namespace patient_dialogs
