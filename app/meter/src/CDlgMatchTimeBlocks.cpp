/*
 * Shows the start and end of eight time blocks for the meter and the patient, one row to a block.
 * SetSets copies both sets before DoModal, and Fill formats the times with the application's
 * locale.
 */
#include "app/meter/CDlgMatchTimeBlocks.h"

#include "VelUtilities/CLocaleDateTime.h"

#include <QHBoxLayout>
#include <QWidget>

namespace {
constexpr unsigned long kUserDefaultLocale = 0x400;
}

CDlgMatchTimeBlocks::CDlgMatchTimeBlocks(S_APP_CONTEXT* context, QWidget* parent)
    : CDlgMatchBase(context, IDD, parent, {IDC_USE_PATIENT, IDC_KEEP_METER, IDC_CANCEL, IDC_HELP})
{
}

void CDlgMatchTimeBlocks::SetSets(const TimeBlockSet& meter, const TimeBlockSet& patient)
{
    meter_ = meter;
    patient_ = patient;
}

void CDlgMatchTimeBlocks::Fill()
{
    CLocaleDateTime times(kUserDefaultLocale, m_pAppContext->lcid);
    for (int block = 1; block <= 8; ++block) {
        // Blocks count from 1, so block 1 uses kCells[0]. In each entry the start and end ids of a
        // side lie next to each other, at side * 2 and side * 2 + 1.
        const int* cells = kCells[block - 1];
        for (int side : {kMeterSide, kPatientSide}) {
            // A block missing from a set still gets its two cells, left empty, so the rows of both
            // sides stay level.
            const TimeBlockSpan* span = (side == kMeterSide ? meter_ : patient_).Find(block);
            const std::string start = span ? times.Format(span->start, "%g") : std::string();
            const std::string end = span ? times.Format(span->end, "%g") : std::string();
            // A grid square takes one widget per side here, so start and end share a small
            // container without margins.
            auto* row = new QWidget(this);
            auto* layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(MakeCell(cells[side * 2], start));
            layout->addWidget(MakeCell(cells[side * 2 + 1], end));
            Place(side, block, row);
        }
    }
}
