#pragma once
// The last guard of a command handler. A failure the handler does not handle
// itself (a COM error, another operation's exception, anything else) is
// written to the error log with the handler's context, the way the handlers
// log what they expect ("_com_error in CNavigation::OnBackup", "ExSetup in
// CDocPatient::OnDownloadMeterData", "<what> in ..." for a standard
// exception), and the command's failure message is shown; nothing a command
// does reaches the event loop. A command without a failure message of its
// own whose failure was a write the database refused (a full disk, another
// program holding it, a failed write) tells that instead, with its cause.
// UI thread only.
#include "app/shell/frame/AppContext.h"
#include "platform/com/ComError.h"
#include "VelUtilities/ExOrvia.h"
#include "platform/db/DbError.h"

#include <cstdint>
#include <exception>
#include <string>

class QWidget;

class CCommandGuard {
public:
    // "Unexpected Error": the message of a command without a failure message of its own.
    static constexpr std::uint32_t MSG_UNEXPECTED_ERROR = 0x4F2F0029;

    // `handler`: "<class>::<handler>" for the log; `message`: the message id
    // shown (with error icon and Continue) over `parent`.
    CCommandGuard(const S_APP_CONTEXT* context, QWidget* parent, std::string handler,
                  std::uint32_t message = MSG_UNEXPECTED_ERROR);

    // Runs the handler's body; whatever leaves it is logged and shown.
    template <class Body>
    void Run(Body&& body) const noexcept
    {
        const platform::db::FailureWatch watch;
        try {
            body();
        } catch (const platform::com::ComError& error) {
            Report(error.Code(), "_com_error", watch);
        } catch (const ExOrvia& error) {
            Report(error.GetCode(), ClassName(error), watch);
        } catch (const std::exception& error) {
            Report(E_UNEXPECTED, error.what(), watch);
        } catch (...) {
            Report(E_UNEXPECTED, "Unknown exception", watch);
        }
    }

private:
    // Logs "<caught> in <handler>" with the code and shows the message (or
    // the refused write's, as the watch saw it).
    void Report(HRESULT code, const std::string& caught, const platform::db::FailureWatch& watch) const noexcept;
    static std::string ClassName(const ExOrvia& error);

    const S_APP_CONTEXT* context_;
    QWidget* parent_;
    std::string handler_;
    std::uint32_t message_;
};
