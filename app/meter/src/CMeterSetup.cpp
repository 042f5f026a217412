/*
 * Lets the user edit a meter's settings on a sheet of pages, stores them with the patient and
 * sends them to the meter on request. SetUp loads the pages, runs the sheet and, for a send,
 * checks the insulins before SendSetup opens the connection dialog with this object as its
 * operation. OnConnected prepares and runs one step per page, and DoOperation has the page write
 * to the meter. The pages belong to this object and are only lent to the sheet. The choice made in
 * SetUp and the language found in the first step are kept in members for the later steps.
 */
#include "app/meter/CMeterSetup.h"

#include "app/meter/CDlgDiaryDefaults.h"
#include "app/meter/CDlgMeterConnection.h"
#include "app/meter/CDlgMeterGenProps.h"
#include "app/meter/CDlgPrepareMeter.h"
#include "app/meter/CDlgPumpProfilePage.h"
#include "app/meter/CDlgSelectMeterSetup.h"
#include "app/meter/CDlgTesseraMeterSetup.h"
#include "app/meter/CDlgTips.h"
#include "app/meter/CMeterConnection.h"
#include "app/meter/DialogControls.h"
#include "app/meter/ExSetup.h"
#include "TallySetup.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "platform/com/ComError.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/MessageBox.h"

#include <vector>

using platform::com::CheckHr;
using platform::com::ComError;
using platform::com::ComPtr;

namespace {

// OnConnected runs the steps in this order. The general step must come before the tips step, which
// uses the language the first one returns.
enum Step : std::int32_t { kGeneralStep = 0, kPumpStep = 1, kTipsStep = 2, kDiaryStep = 3 };

// The pages stay the operation's: they leave the sheet before it goes.
class PagesBack {
public:
    explicit PagesBack(std::vector<QWidget*> pages) : pages_(std::move(pages)) {}
    ~PagesBack()
    {
        // A Qt parent deletes its children. Without this the sheet would delete pages that the
        // unique_ptr members delete again later.
        for (QWidget* page : pages_) page->setParent(nullptr);
    }
    // A copy would take the pages off the sheet when it is destroyed, while the sheet may still be
    // using them.
    PagesBack(const PagesBack&) = delete;
    PagesBack& operator=(const PagesBack&) = delete;

private:
    std::vector<QWidget*> pages_;
};

} // namespace

CMeterSetup::CMeterSetup(S_APP_CONTEXT* context) : CMeterOperation(context)
{
    try {
        m_pGenPropsB = std::make_unique<CDlgMeterGenPropsB>(context);
        m_pGenProps = std::make_unique<CDlgMeterGenProps>(context);
        m_pPumpProfile = std::make_unique<CDlgPumpProfilePage>(context);
        m_pTips = std::make_unique<CDlgTips>(context);
        m_pDiaryDefaults = std::make_unique<CDlgDiaryDefaults>(context);
    } catch (const ComError& error) {
        throw ExSetup(error.Code());
    }
}

// The pages go in the reverse order of their making.
CMeterSetup::~CMeterSetup() = default;

// The members are held as their base type; the unchecked casts here and below hold because the
// constructor creates exactly these classes.
CDlgMeterGenProps& CMeterSetup::General() const { return static_cast<CDlgMeterGenProps&>(*m_pGenProps); }
CDlgPumpProfilePage& CMeterSetup::PumpProfile() const { return static_cast<CDlgPumpProfilePage&>(*m_pPumpProfile); }
CDlgTips& CMeterSetup::Tips() const { return static_cast<CDlgTips&>(*m_pTips); }
CDlgDiaryDefaults& CMeterSetup::DiaryDefaults() const { return static_cast<CDlgDiaryDefaults&>(*m_pDiaryDefaults); }

// The order here is the order in which the pages are loaded, added to the sheet and saved. The
// pointers are borrowed and stay valid as long as this object.
std::vector<CMeterSetupPage*> CMeterSetup::ShownPages() const
{
    return {m_pGenProps.get(), m_pPumpProfile.get(), m_pTips.get(), m_pDiaryDefaults.get()};
}

// Returns FALSE when the user leaves the first dialog, picks anything but the full setup, has
// incomplete insulins or declines to prepare the meter.
BOOL CMeterSetup::SetUp(VELMETAPATIENTLib::IMetaPatient* patient, const std::function<bool()>& store)
{
    try {
        QWidget* mainFrame = meter_dialogs::MainFrame(m_pAppContext);
        CDlgSelectMeterSetup choice(m_pAppContext, mainFrame);
        if (choice.DoModal() != platform::ui::IDOK) return FALSE;
        m_setupChoice = choice.GetChoice();
        if (m_setupChoice != CDlgSelectMeterSetup::CHOICE_FULL) return FALSE;

        CDlgTesseraMeterSetup sheet(m_pAppContext, meter_dialogs::ProgramString(m_pAppContext, IDS_SETUP_CAPTION),
                                    nullptr, 0);
        sheet.SetPatient(patient);
        const std::vector<CMeterSetupPage*> pages = ShownPages();
        for (CMeterSetupPage* page : pages) page->LoadFromPatient(patient);
        // Declared after the sheet, so it is destroyed before it, on a return as well as on an
        // exception.
        PagesBack back({pages.begin(), pages.end()});
        for (CMeterSetupPage* page : pages) sheet.AddPage(page);
        // Stored before the sheet ends and before any send: a send that
        // fails, or the insulin notice, leaves the settings in the database.
        sheet.SetStore([&pages, &store] {
            // Every page writes to the patient before store runs once, so a single store covers
            // all pages. The captured references stay valid because DoModal returns before pages
            // and store go.
            for (CMeterSetupPage* page : pages) page->SaveToPatient();
            return store();
        });
        const int code = sheet.DoModal();
        // An error of the sheet comes before its answer, so a failed store is not followed by a
        // send.
        if (FAILED(sheet.GetError())) throw ExSetup(sheet.GetError());

        switch (code) {
        case CDlgTesseraMeterSetup::SETUP_SAVE: return TRUE;
        case CDlgTesseraMeterSetup::SETUP_SEND: {
            ComPtr<VELMETAPATIENTLib::IPatientInsulins> insulins;
            CheckHr(ComPtr<VELMETAPATIENTLib::IMetaPatient>(patient).As(insulins), "the patient has no insulins");
            const HRESULT complete = insulins->ValidateTesseraMeterInsulins();
            CheckHr(complete, "ValidateTesseraMeterInsulins");
            // S_FALSE is a success code and passes CheckHr, so incomplete insulins need this test
            // of their own. The settings are stored by then, but nothing is sent.
            if (complete == S_FALSE) {
                CDlgOrvMessage(mainFrame).DoModal(MSG_SETUP_DONE, CDlgOrvMessage::DLG_ICON_WARNING |
                                                                      CDlgOrvMessage::DLG_CONTINUE |
                                                                      CDlgOrvMessage::DLG_HELP);
                return FALSE;
            }
            return SendSetup(patient);
        }
        default: return TRUE; // left without storing
        }
    } catch (const ComError& error) {
        throw ExSetup(error.Code());
    }
}

// Only a connection error is thrown. Any other end of the dialog returns TRUE, since the settings
// were already stored before the send.
BOOL CMeterSetup::SendSetup(VELMETAPATIENTLib::IMetaPatient* patient)
{
    try {
        QWidget* mainFrame = meter_dialogs::MainFrame(m_pAppContext);
        if (CDlgPrepareMeter(m_pAppContext, mainFrame).DoModal() != platform::ui::IDOK) return FALSE;
        // Offered as unassigned, not refused when it is the patient's, no question naming the patient.
        CDlgMeterConnection connection(m_pAppContext, mainFrame, patient, this, true, false, false);
        if (connection.DoModal() == CDlgMeterConnection::METER_CONNECTION_ERROR)
            throw ExSetup(connection.GetResult());
        return TRUE;
    } catch (const ComError& error) {
        throw ExSetup(error.Code());
    }
}

bool CMeterSetup::OnConnected(CMeterConnection* connection, IUnknown*)
{
    try {
        // Cleared for each connection, so an earlier send cannot hide that this meter took
        // nothing.
        m_meterTook = false;
        for (std::int32_t step : {kGeneralStep, kPumpStep, kTipsStep, kDiaryStep}) {
            if (!connection->IsConnected()) return false;
            // Preparation happens here, before RunOperation, so the page is ready when DoOperation
            // sends it.
            PrepareStep(step);
            if (!connection->RunOperation(this, step)) return false;
        }
        // A meter that answered every setting as not supported received
        // nothing: the user hears so, and the settings stay stored.
        if (!m_meterTook)
            CDlgOrvMessage(meter_dialogs::MainFrame(m_pAppContext))
                .DoModal(MSG_SETUP_NOT_TAKEN, CDlgOrvMessage::DLG_ICON_WARNING | CDlgOrvMessage::DLG_CONTINUE);
        return true;
    } catch (const ComError& error) {
        throw ExSetup(error.Code());
    }
}

void CMeterSetup::PrepareStep(std::int32_t step)
{
    switch (step) {
    case kGeneralStep: General().PrepareSend(); break;
    case kTipsStep: Tips().PrepareSend(); break;
    case kDiaryStep: DiaryDefaults().PrepareSend(); break;
    default: break; // the pump page sends what it holds
    }
}

// Runs one step and reports its outcome as a code; a ComError from a page does not leave this
// method. A choice other than the full setup is refused.
HRESULT CMeterSetup::DoOperation(VELMETERLib::IConnection* meter, std::int32_t step)
{
    if (!meter) return E_POINTER;
    ComPtr<VELMETERLib::ISetup> setup;
    if (HRESULT hr = meter->QueryInterface(VELMETERLib::ISetup::Iid, setup.ReleaseAndGetVoidAddress()); FAILED(hr))
        return hr;
    if (m_setupChoice != CDlgSelectMeterSetup::CHOICE_FULL) return E_FAIL;
    // The pages send through this wrapper instead of the meter's interface directly, which lets
    // Took tell afterwards whether the meter accepted anything.
    TallySetup tally(setup.Get());
    try {
        switch (step) {
        // The language is kept for the tips step, which runs in a later call.
        case kGeneralStep: m_meterLanguage = std::int32_t(General().SendToMeter(&tally)); break;
        case kPumpStep: PumpProfile().SendToMeter(&tally); break;
        case kTipsStep: Tips().SendToMeter(&tally, m_meterLanguage); break;
        case kDiaryStep: DiaryDefaults().SendToMeter(&tally); break;
        default: return E_FAIL;
        }
    } catch (const ComError& error) {
        // Noted on failure too, since settings accepted before the error are already in the meter.
        // The flag is only ever raised here, so a later step that took nothing does not clear it.
        if (tally.Took()) m_meterTook = true;
        return error.Code();
    }
    if (tally.Took()) m_meterTook = true;
    return S_OK;
}
