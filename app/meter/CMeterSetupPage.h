#pragma once
// The base of the meter set-up pages: what the set-up operation and the
// set-up sheet ask of every page. The operation loads the page from the
// patient before the sheet shows it, saves it into the patient when the
// sheet ends with Save or Send, and sends it to the meter on the worker
// thread; the sheet validates it (the page shows its own messages) and
// stores its values into another patient object for printing. The page's
// controls are made the first time the sheet initialises it; the idle pass
// brings their states up to date after each input event and command.
// Everything but the send runs on the UI thread.
#include "app/meter/DialogControls.h"
#include "app/shell/frame/AppContext.h"
#include "app/shell/sheets/COrvPropertyPage.h"
#include "VelUtilities/CWndWrapperBase.h"
#include "platform/com/ComError.h"
#include "platform/com/ComPtr.h"

#include <QRect>

#include <cstdint>
#include <string>

class CMeterSetupPage : public COrvPropertyPage {
public:
    // A null context raises a COM error with E_POINTER.
    CMeterSetupPage(S_APP_CONTEXT* context, unsigned templateId);

    // Reads the page's values from the patient object; failures raise COM errors.
    virtual void LoadFromPatient(IUnknown* patient) = 0;
    // Writes the page's values into the patient it was loaded from; true.
    virtual bool SaveToPatient() = 0;
    // Writes the page's current values into another patient object.
    virtual void StoreInto(IUnknown* patient) = 0;
    // S_OK when the page's values are acceptable, else E_FAIL after the
    // page told the user why.
    virtual HRESULT Validate() = 0;
    // The sheet's names for the operations above.
    void CopyToPatient(platform::com::ComPtr<IUnknown> patient) override;
    // A page that was never built has nothing to check.
    int ValidatePage() override { return built_ ? int(Validate()) : 0; }
    void ShowValidationError() override {}
    // The page's dialog template (GetTemplateId) is its help id before the sheet's offset.
    int GetHelpId() override { return int(GetTemplateId()); }

    // Builds the controls once, then shows the loaded values. False when a
    // control cannot be made (the failure is in the error log).
    bool OnInitDialog() override;
    bool IsBuilt() const { return built_; }
    // The controls' enabled states and texts follow the values; run by the
    // idle pass the sheet passes to its active page, and by the page's own commands.
    virtual void OnIdle() {}
    void OnIdlePass() override
    {
        if (built_) OnIdle();
    }

    S_APP_CONTEXT* GetAppContext() const { return m_pAppContext; }

protected:
    // Makes the page's controls; false when one cannot be made.
    virtual bool BuildControls() = 0;
    // Shows the loaded values in the controls.
    virtual void LoadControls() = 0;

    // The text of `controlId` in "dialogs/<template>.txt"; empty when missing.
    std::string DialogText(unsigned controlId) const;
    // String `id` of the program's satellite; empty when missing.
    std::string ProgramString(std::uint32_t id) const;
    // Writes the line of a failed control creation to the error log.
    void LogControlFailure(HRESULT hr) const;
    // A control of class `clsid` with control id `id` (also its object name)
    // at `rect` on a site that tells the page when the control gains or
    // loses the focus; null, logged, when it cannot be made.
    platform::ui::ControlSite* HostControl(unsigned id, const CLSID& clsid, const QRect& rect);
    // A control of the wrapper's class with control id `id` (also its object
    // name) at `rect` in the page, captioned `caption` when not empty, owned
    // by the page; null, logged, when it cannot be made.
    template <class Wrapper>
    Wrapper* MakeControl(unsigned id, const QRect& rect, const std::string& caption = {}, bool tabStop = true)
    {
        auto* control = new Wrapper;
        const DWORD style = VelUtilities::WS_CHILD | VelUtilities::WS_VISIBLE | (tabStop ? VelUtilities::WS_TABSTOP : 0);
        const platform::gdi::RECT at{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
        if (!control->Create(nullptr, "", style, at, this, id)) {
            LogControlFailure(control->CreateError());
            delete control;
            return nullptr;
        }
        control->setObjectName(QString::number(id));
        if (!caption.empty()) meter_dialogs::SetCaption(control, caption);
        return control;
    }

    // The interface of `object`; empty when the object is null or lacks it,
    // a COM error for another failure.
    template <class I>
    static platform::com::ComPtr<I> Query(IUnknown* object)
    {
        platform::com::ComPtr<I> wanted;
        if (!object) return wanted;
        const HRESULT hr = object->QueryInterface(I::Iid, wanted.ReleaseAndGetVoidAddress());
        if (hr == E_NOINTERFACE) return {};
        platform::com::CheckHr(hr);
        return wanted;
    }
    // The same, E_POINTER raised when the interface is missing.
    template <class I>
    static platform::com::ComPtr<I> Require(IUnknown* object)
    {
        platform::com::ComPtr<I> wanted = Query<I>(object);
        if (!wanted) platform::com::ThrowComError(E_POINTER);
        return wanted;
    }

    S_APP_CONTEXT* m_pAppContext;

private:
    bool built_ = false;
};
