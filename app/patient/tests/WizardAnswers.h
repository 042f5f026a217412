#pragma once
// Answers the new-patient wizard as a user would: the names (and the birth
// date, when one is given) on its general page, then Next to the last page
// and Finish, or Cancel. For
// the tests of what starts the wizard.
#include "app/patient/CDlgPatientGenProp.h"
#include "app/patient/CPatientSetupButtonsRight.h"
#include "VelUtilities/PelControls.h"
#include "platform/com/Variant.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/ModalAnswers.h"

#include <QDialog>
#include <QPointer>
#include <QTest>

#include <string>

namespace patient_testing {

inline platform::ui::ModalAnswers::Answer EnterNewPatient(std::string first, std::string last, DATE born = 0,
                                                           bool finish = true)
{
    return [=](QDialog& wizard) {
        auto site = [&wizard](int id) { return wizard.findChild<platform::ui::ControlSite*>(QString::number(id)); };
        using G = CDlgPatientGenProp;
        site(G::IDC_FIRST_NAME)->Driver().Put(PelControlsLib::PelMEditDisp::_Text, platform::com::Variant(first));
        site(G::IDC_LAST_NAME)->Driver().Put(PelControlsLib::PelMEditDisp::_Text, platform::com::Variant(last));
        if (born != 0) {
            platform::com::Variant date;
            date.vt = VT_DATE;
            date.date = born;
            site(G::IDC_DATE_OF_BIRTH)->Driver().Put(PelControlsLib::PelDEditDisp::Value, date);
        }
        if (!finish) {
            QTest::mouseClick(site(CPatientSetupButtonsRight::IDC_CANCEL)->ControlWidget(), Qt::LeftButton, {},
                              QPoint(5, 5));
            return;
        }
        // Next through the later pages as they stand; on the last page Next is
        // Finish, which closes the wizard.
        const QPointer<QDialog> open(&wizard);
        for (int page = 0; page < 16 && open && open->isVisible(); ++page)
            QTest::mouseClick(site(CPatientSetupButtonsRight::IDC_NEXT)->ControlWidget(), Qt::LeftButton, {},
                              QPoint(5, 5));
    };
}

} // namespace patient_testing
