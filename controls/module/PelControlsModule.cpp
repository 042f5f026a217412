// PelControls: the module's classes, its About dialog and its four entry points.
#include "controls/module/PelControlsModule.h"

#include "controls/check/CPelCheckCtrl.h"
#include "controls/combo/CPelComboCtrl.h"
#include "controls/combo/CPelComboPropPage.h"
#include "controls/check/CPelCheckPropPage.h"
#include "controls/check/CPelRadioCtrl.h"
#include "controls/check/CPelRadioPropPage.h"
#include "controls/dedit/CPelDEditCtrl.h"
#include "controls/dedit/CPelDEditPropPage.h"
#include "controls/frame/CPelFrameCtrl.h"
#include "controls/frame/CPelFramePropPage.h"
#include "controls/medit/CPelMEditCtrl.h"
#include "controls/medit/CPelMEditPropPage.h"
#include "controls/medit/CPelMEditPropPageMore.h"
#include "controls/module/PelResources.h"
#include "controls/push/CPelPushCtrl.h"
#include "controls/push/CPelPushPropPage.h"
#include "controls/scroll/CPelScrollCtrl.h"
#include "controls/scroll/CPelScrollPropPage.h"
#include "controls/tabs/CPelTabsCtrl.h"
#include "controls/tabs/CPelTabsPropPage.h"
#include "controls/text/CPelTextCtrl.h"
#include "controls/text/CPelTextPropPage.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComModule.h"
#include "platform/com/Registrar.h"
#include "platform/ui/ModalRunner.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The About dialog's texts and icon.
constexpr unsigned kAboutTitle = 250;
constexpr unsigned kAboutText = 251;
constexpr unsigned kAboutIcon = 1;

// The one list behind class creation, registration and unregistration: DllGetClassObject,
// DllRegisterServer and DllUnregisterServer all pass it on. A new control or page needs an entry
// here as well as its own script.
const platform::com::ClassEntry kClasses[] = {
    platform::com::ClassEntryOf<CPelFrameCtrl>(),
    platform::com::ClassEntryOf<CPelFramePropPage>(),
    platform::com::ClassEntryOf<CPelTextCtrl>(),
    platform::com::ClassEntryOf<CPelTextPropPage>(),
    platform::com::ClassEntryOf<CPelScrollCtrl>(),
    platform::com::ClassEntryOf<CPelScrollPropPage>(),
    platform::com::ClassEntryOf<CPelCheckCtrl>(),
    platform::com::ClassEntryOf<CPelCheckPropPage>(),
    platform::com::ClassEntryOf<CPelRadioCtrl>(),
    platform::com::ClassEntryOf<CPelRadioPropPage>(),
    platform::com::ClassEntryOf<CPelPushCtrl>(),
    platform::com::ClassEntryOf<CPelPushPropPage>(),
    platform::com::ClassEntryOf<CPelPushPicsPropPage>(),
    platform::com::ClassEntryOf<CPelComboCtrl>(),
    platform::com::ClassEntryOf<CPelComboPropPage>(),
    platform::com::ClassEntryOf<CPelMEditCtrl>(),
    platform::com::ClassEntryOf<CPelMEditPropPage>(),
    platform::com::ClassEntryOf<CPelMEditPropPageMore>(),
    platform::com::ClassEntryOf<CPelTabsCtrl>(),
    platform::com::ClassEntryOf<CPelTabsPropPage>(),
    platform::com::ClassEntryOf<CPelDEditCtrl>(),
    platform::com::ClassEntryOf<CPelDEditPropPage>(),
};

// Returns the module's file name with each single quote doubled, so that it can stand inside a
// quoted script string: C:\Pel's\a.ocx becomes C:\Pel''s\a.ocx. The result is for scripts only,
// not for opening the file. An empty file name gives an empty result, which PelUpdateRegistry
// treats as failure.
std::string ModulePath()
{
    std::string quoted;
    for (char c : platform::sys::ModuleFileName(platform::com::ThisComModule().GetModuleInstance())) {
        quoted.push_back(c);
        if (c == '\'') quoted.push_back('\''); // the script quotes with single quotes
    }
    return quoted;
}

} // namespace

// Registers and unregisters through the same script and the same replacement, so both directions
// see identical text after %MODULE% is filled in.
HRESULT PelUpdateRegistry(unsigned id, bool registering)
{
    const std::string path = ModulePath();
    // Without a path the script would register entries that name no module, so nothing is run.
    if (path.empty()) return E_FAIL;
    platform::com::Registrar registrar;
    // The replacement has to be in place before the script runs below, because the script refers
    // to %MODULE%.
    registrar.AddReplacement("MODULE", path);
    HINSTANCE module = platform::com::ThisComModule().GetModuleInstance();
    return registering ? registrar.ResourceRegister(module, id) : registrar.ResourceUnregister(module, id);
}

// The dialog lives on the stack and owns its widgets and layouts through Qt parenting, so they all
// go when the function returns.
void ShowPelAboutBox(QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setObjectName("222");
    dialog.setWindowTitle(QString::fromStdString(PelLoadString(kAboutTitle)));
    auto* layout = new QVBoxLayout(&dialog);
    // The row is created without a parent; addLayout below gives it to the outer layout, which
    // then owns it.
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(&dialog);
    icon->setObjectName("icon");
    icon->setPixmap(QPixmap::fromImage(PelLoadIcon(kAboutIcon)));
    row->addWidget(icon);
    auto* text = new QLabel(QString::fromStdString(PelLoadString(kAboutText)), &dialog);
    text->setObjectName("text");
    row->addWidget(text);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("1");
    // The button box only emits accepted when OK is pressed; this connection is what closes the
    // dialog and ends the modal run.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    platform::ui::RunModal(dialog);
}

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    return platform::com::ServerGetClassObject(kClasses, clsid, iid, object);
}

// S_FALSE is also a success code, so a caller has to compare with S_OK rather than use SUCCEEDED.
// Any outstanding module lock keeps the answer at S_FALSE.
extern "C" HRESULT DllCanUnloadNow() { return platform::com::ModuleLockCount() == 0 ? S_OK : S_FALSE; }

namespace {
// Binds the type library's script id, leaving a function of the flag alone that can be passed as
// the callback below.
HRESULT UpdateTypeLibrary(bool registering) { return PelUpdateRegistry(kPelControlsLibScript, registering); }
} // namespace

extern "C" HRESULT DllRegisterServer()
{
    return platform::com::ServerUpdateRegistryWithTypeLib(UpdateTypeLibrary, kClasses, true);
}

// Mirrors DllRegisterServer with the same callback and class table; only the flag differs, so a
// class added to the table is covered in both directions.
extern "C" HRESULT DllUnregisterServer()
{
    return platform::com::ServerUpdateRegistryWithTypeLib(UpdateTypeLibrary, kClasses, false);
}
