/*
 * Prepares the print information before the dialog opens, adding its flags to those already set; a
 * null context gives a null module.
 */
#include "app/shell/views/PrintDialogTemplate.h"

#include "app/shell/frame/AppContext.h"
#include "platform/print/CPrintInfo.h"

using namespace platform::print;

void UsePrintDialogTemplate(HMODULE module, CPrintInfo* info)
{
    info->m_pd.Flags |= PD_ENABLEPRINTTEMPLATE | PD_NOPAGENUMS;
    info->m_pd.hInstance = module;
    info->m_pd.nPrintTemplateId = IDD_PRINT_TEMPLATE;
}

void UseAppPrintDialogTemplate(const S_APP_CONTEXT* context, CPrintInfo* info)
{
    UsePrintDialogTemplate(context ? context->hResources : nullptr, info);
}
