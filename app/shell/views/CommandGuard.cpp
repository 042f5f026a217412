/*
 * Turns a failure caught by Run into a log line and then a dialog. Report writes the log first, so
 * the entry exists before the user is asked anything, and then chooses between the guard's message
 * and the cause of a refused database write. ClassName supplies the caught name for an ExOrvia.
 */
#include "app/shell/views/CommandGuard.h"

#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/NotStored.h"
#include "common/errorlog/ErrorLog.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

CCommandGuard::CCommandGuard(const S_APP_CONTEXT* context, QWidget* parent, std::string handler, std::uint32_t message)
    : context_(context), parent_(parent), handler_(std::move(handler)), message_(message)
{
}

std::string CCommandGuard::ClassName(const ExOrvia& error)
{
    const char* mangled = typeid(error).name();
    int status = 0;
    // The demangled buffer comes from malloc, hence std::free; if demangling fails, the mangled
    // name is returned.
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     &std::free);
    return status == 0 && name ? name.get() : mangled;
}

void CCommandGuard::Report(HRESULT code, const std::string& caught, const platform::db::FailureWatch& watch) const noexcept
{
    try {
        const std::string context = caught + " in " + handler_;
        LogError(code, context.c_str(), context_ ? context_->hErrorModule : nullptr);
        // A guard with its own message shows that even when the watch saw a cause.
        if (const DWORD cause = watch.cause(); cause != 0 && message_ == MSG_UNEXPECTED_ERROR) {
            not_stored::Tell(parent_, not_stored::What::Change, cause);
            return;
        }
        CDlgOrvMessage(parent_).DoModal(message_, CDlgOrvMessage::DLG_CONTINUE | CDlgOrvMessage::DLG_ICON_ERROR);
    } catch (...) {
        // Out of memory while reporting: the log line and message are lost,
        // the event loop goes on.
    }
}
