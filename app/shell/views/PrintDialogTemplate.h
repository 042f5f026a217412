#pragma once
// The print dialog of the report views and print-only views: no page range,
// and the template of the program's satellite (or another module's) kept in
// the print information. The dialog shown is the toolkit's own.
#include "platform/sys/Library.h"

struct S_APP_CONTEXT;
namespace platform::print {
class CPrintInfo;
}

// The print dialog template of the satellite resources.
inline constexpr unsigned IDD_PRINT_TEMPLATE = 1538;

// Flags PD_ENABLEPRINTTEMPLATE and PD_NOPAGENUMS, `module` as the template's
// module and template 1538.
void UsePrintDialogTemplate(HMODULE module, platform::print::CPrintInfo* info);
// The same with the program's satellite bundle (the context's hResources).
void UseAppPrintDialogTemplate(const S_APP_CONTEXT* context, platform::print::CPrintInfo* info);
