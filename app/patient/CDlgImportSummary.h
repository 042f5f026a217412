#pragma once
// The end of a manual import (template 1015): whether the import completed
// (1351: string 61252, or 61251 when it stopped early), the file's name
// (1357) and the patients in the file, imported and not imported (1362,
// 1363, 1364). OK (1355) closes it, Help (1356).
#include "app/shell/frame/CDlgAppBase.h"

#include <cstdint>
#include <string>

class CDlgImportSummary : public CDlgAppBase {
public:
    enum {
        IDD = 1015,
        IDC_STATUS = 1351,
        IDC_FILE_NAME = 1357,
        IDC_IN_FILE = 1362,
        IDC_IMPORTED = 1363,
        IDC_NOT_IMPORTED = 1364,
        IDC_OK = 1355,
        IDC_HELP = 1356,
    };
    static constexpr std::uint32_t IDS_INCOMPLETE = 61251;
    static constexpr std::uint32_t IDS_COMPLETE = 61252;

    CDlgImportSummary(S_APP_CONTEXT* context, QWidget* parent);

    void SetSummary(const std::string& fileName, bool incomplete, int inFile, int imported, int notImported);
    // Builds the dialog and runs it modally.
    int DoModal();

private:
    void OnInitDialog();

    std::string m_fileName;
    bool m_incomplete = false;
    int m_inFile = 0, m_imported = 0, m_notImported = 0;
    bool m_built = false;
};
