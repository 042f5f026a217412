#include "app/patient/DoFileDialogModal.h"

#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"

int DoFileDialogModal(platform::ui::CFileDialog& dialog)
{
    const int answer = dialog.DoModal();
    if (answer != platform::ui::IDCANCEL || dialog.ExtendedError() != platform::ui::FNERR_INVALIDFILENAME)
        return answer;
    dialog.SetFileName({});
    return dialog.DoModal();
}
