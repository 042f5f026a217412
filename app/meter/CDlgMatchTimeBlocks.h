#pragma once
// The time blocks match dialog (template 1008): the start and end of blocks
// 1 to 8 on the meter's side and the patient's, each in its own cell (ids by
// block below); a block one side lacks shows empty cells there. 1199 writes
// the patient's blocks to the meter, 1217 keeps the meter's for the patient,
// 1179 Cancel, 1180 Help.
#include "app/meter/CDlgMatchBase.h"
#include "app/meter/TimeBlockSet.h"

class CDlgMatchTimeBlocks : public CDlgMatchBase {
public:
    enum { IDD = 1008, IDC_USE_PATIENT = 1199, IDC_KEEP_METER = 1217, IDC_CANCEL = 1179, IDC_HELP = 1180 };
    // Cells of blocks 1 to 8: meter start, meter end, patient start, patient end.
    static constexpr int kCells[8][4] = {{1223, 1221, 1250, 1248}, {1229, 1227, 1253, 1251},
                                         {1232, 1230, 1256, 1254}, {1235, 1233, 1259, 1257},
                                         {1238, 1236, 1262, 1260}, {1241, 1239, 1265, 1263},
                                         {1244, 1242, 1268, 1266}, {1219, 1190, 1247, 1245}};

    CDlgMatchTimeBlocks(S_APP_CONTEXT* context, QWidget* parent);
    void SetSets(const TimeBlockSet& meter, const TimeBlockSet& patient);

protected:
    void Fill() override;

private:
    TimeBlockSet meter_, patient_;
};
