/*
 * Lists the meter's events beside the patient's, each side in its own grid, and lets the user
 * choose one side. The lists are copied by SetLists before DoModal, and Fill looks up each event's
 * name. The meter's list can be kept only if it has no more than kMaxPatientEvents entries.
 */
#include "app/meter/CDlgMatchEvents.h"

#include "app/meter/CMatchEvents.h"
#include "app/meter/SystemNames.h"
#include "app/shell/grids/CListBoxGrid.h"

CDlgMatchEvents::CDlgMatchEvents(S_APP_CONTEXT* context, QWidget* parent)
    : CDlgMatchBase(context, IDD, parent, {IDC_USE_PATIENT, IDC_KEEP_METER, IDC_CANCEL, IDC_HELP})
{
}

void CDlgMatchEvents::SetLists(const std::vector<std::int32_t>& meter, const std::vector<std::int32_t>& patient)
{
    meter_ = meter;
    patient_ = patient;
}

void CDlgMatchEvents::Fill()
{
    const SystemNames names(m_pAppContext);
    Place(kMeterSide, 1, List(IDC_METER_LIST, meter_, names));
    Place(kPatientSide, 1, List(IDC_PATIENT_LIST, patient_, names));
    // The patient's store could not keep all of the meter's events.
    meter_dialogs::Enable(ButtonSite(IDC_KEEP_METER), meter_.size() <= CMatchEvents::kMaxPatientEvents);
}

CListBoxGrid* CDlgMatchEvents::List(int id, const std::vector<std::int32_t>& events, const SystemNames& names)
{
    auto* list = new CListBoxGrid(this);
    list->setObjectName(QString::number(id));
    list->setMinimumSize(160, 200);
    list->SetupGrid();
    // The list's control id is also the id of its column heading text.
    list->AddColumn(DialogText(unsigned(id)), 160, 0);
    // Each row carries the event's number besides its name, in the order of the given list.
    for (std::int32_t event : events) list->AddRow(names.EventName(event), std::uint32_t(event));
    return list;
}
