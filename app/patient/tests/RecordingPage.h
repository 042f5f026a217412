#pragma once
// A patient page for the sheet and wizard tests: two edits (the first and
// last tab stop); it validates as told, records every call the frame makes
// on it and can fail its store call.
#include "app/shell/sheets/COrvPropertyPage.h"
#include "platform/com/ComError.h"

#include <QLineEdit>

#include <string>
#include <vector>

namespace patient_testing {

class RecordingPage : public COrvPropertyPage {
public:
    RecordingPage(int id, std::vector<std::string>& log, int validation = 0, bool failApply = false)
        : COrvPropertyPage(unsigned(id), nullptr, 1033), id_(std::to_string(id)), log_(log), validation_(validation),
          failApply_(failApply)
    {
        setWindowTitle(QString::fromStdString("Page " + id_));
        first = new QLineEdit(this);
        first->setGeometry(10, 10, 120, 22);
        last = new QLineEdit(this);
        last->setGeometry(10, 40, 120, 22);
        resize(300, 200);
    }
    void CopyToPatient(platform::com::ComPtr<IUnknown> patient) override
    {
        log_.push_back("copy " + id_ + (patient ? "" : " none"));
    }
    void ApplyToPatient() override
    {
        log_.push_back("apply " + id_);
        if (failApply_) throw platform::com::ComError(E_FAIL);
    }
    int ValidatePage() override
    {
        log_.push_back("validate " + id_);
        return validation_;
    }
    void ShowValidationError() override { log_.push_back("error " + id_); }
    int GetHelpId() override { return std::stoi(id_); }

    QLineEdit* first;
    QLineEdit* last;

private:
    std::string id_;
    std::vector<std::string>& log_;
    int validation_;
    bool failApply_;
};

// The new-patient wizard's three pages (ids 1036, 1039 and 1040) as
// recording pages, added to `wizard`, which owns them.
template <class Wizard>
std::vector<RecordingPage*> AddRecordingPages(Wizard& wizard, std::vector<std::string>& log)
{
    std::vector<RecordingPage*> pages;
    for (int id : {1036, 1039, 1040}) {
        pages.push_back(new RecordingPage(id, log));
        wizard.AddPage(pages.back());
    }
    return pages;
}

} // namespace patient_testing
