#pragma once
// The end of a manual import (template 1015): whether the import completed
// (1351: string 61252, or 61251 when it stopped early), the file's name
// (1357) and the patients in the file, imported and not imported (1362,
// 1363, 1364); of those not imported, the ones the user skipped (1366) and
// the ones that failed (1368), each failed one named with its reason below
// (1370 on, at most kShownFailures lines; a last line counts the others,
// which the error log names); then each setting of the file that a patient
// was imported without, as the database refuses it (1390 on, as many lines
// and a count of the others). OK (1355) closes it, Help (1356).
#include "app/shell/frame/CDlgAppBase.h"

#include <cstdint>
#include <string>
#include <vector>

class CDlgImportSummary : public CDlgAppBase {
public:
    enum {
        IDD = 1015,
        IDC_STATUS = 1351,
        IDC_FILE_NAME = 1357,
        IDC_IN_FILE = 1362,
        IDC_IMPORTED = 1363,
        IDC_NOT_IMPORTED = 1364,
        IDC_SKIPPED = 1366,
        IDC_FAILED = 1368,
        IDC_FIRST_FAILURE = 1370,
        IDC_FIRST_PASSED_OVER = 1390,
        IDC_OK = 1355,
        IDC_HELP = 1356,
    };
    static constexpr std::uint32_t IDS_INCOMPLETE = 61251;
    static constexpr std::uint32_t IDS_COMPLETE = 61252;
    // The line that counts the failed patients not listed (%1).
    static constexpr std::uint32_t IDS_MORE_FAILURES = 61416;
    // The line that counts the settings passed over not listed (%1).
    static constexpr std::uint32_t IDS_MORE_PASSED_OVER = 61437;
    static constexpr int kShownFailures = 10;

    CDlgImportSummary(S_APP_CONTEXT* context, QWidget* parent);

    void SetSummary(const std::string& fileName, bool incomplete, int inFile, int imported, int notImported);
    // Of the patients not imported: the number the user skipped, and a line
    // for each that failed, naming it and the reason.
    void SetNotImported(int skipped, const std::vector<std::string>& failures);
    // A line for each setting a patient was imported without.
    void SetSettingsPassedOver(const std::vector<std::string>& lines);
    // Builds the dialog and runs it modally.
    int DoModal();

private:
    void OnInitDialog();

    std::string m_fileName;
    bool m_incomplete = false;
    int m_inFile = 0, m_imported = 0, m_notImported = 0, m_skipped = 0;
    std::vector<std::string> m_failures;
    std::vector<std::string> m_passedOver;
    bool m_built = false;
};
