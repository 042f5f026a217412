/*
 * Tries a plain insert first and lets the store find the clash, so the question comes up only
 * after E_STORE_RECORD_EXISTS. The answer then picks the merge mode of a second AddRecord.
 */
#include "reports/grid/src/StoreNewDiaryRecord.h"

#include "reports/grid/src/CRptCmnDiaryData.h"
#include "reports/grid/src/GridResources.h"

#include "VelUtilities/CDlgOrvMessage.h"
#include "platform/com/ComError.h"

using namespace VELMETAPATIENTLib;

bool StoreNewDiaryRecord(CRptCmnDiaryData& model, _S_DIARY_DATA& record, QWidget* parent)
{
    try {
        model.AddRecord(record, MERGE_UNKNOWN);
        return true;
    } catch (const platform::com::ComError& e) {
        if (e.Code() != CRptCmnDiaryData::E_STORE_RECORD_EXISTS) throw;
    }
    const int answer = CDlgOrvMessage(parent).DoModal(
        MSG_DATA_OVERLAP,
        CDlgOrvMessage::DLG_YES | CDlgOrvMessage::DLG_NO | CDlgOrvMessage::DLG_HELP | CDlgOrvMessage::DLG_DEFAULT_NO);
    // Closing the box or Enter on the default No falls through and keeps the stored record.
    if (answer == CDlgOrvMessage::kYes) {
        model.AddRecord(record, MERGE_USE_NEW_DATA);
        return true;
    }
    // The store is told to keep its record, so nothing waits on the answer.
    model.AddRecord(record, MERGE_USE_ORVIA_DATA);
    return false;
}
