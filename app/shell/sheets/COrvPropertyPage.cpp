#include "app/shell/sheets/COrvPropertyPage.h"

COrvPropertyPage::COrvPropertyPage(unsigned templateId, platform::gdi::HPALETTE palette, unsigned long locale)
    : CDlgOrvContained(palette, locale, templateId, nullptr)
{
}

void COrvPropertyPage::CopyToPatient(platform::com::ComPtr<IUnknown>) {}

void COrvPropertyPage::FocusNext() { CDlgOrvContained::ProcessTab(); }

void COrvPropertyPage::FocusPrevious() { CDlgOrvContained::ProcessShiftTab(); }
