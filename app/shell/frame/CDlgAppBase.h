#pragma once
// The base of the main program's dialogs: a CDlgOrvBase with the context's
// palette and locale, the default help topic template id + 0x20000 in the
// program's help file, and the context it was built with. Its layout is built
// in code; its texts come from the program's satellite by control id.
#include "app/shell/frame/AppContext.h"
#include "VelUtilities/CDlgOrvBase.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

class CDlgAppBase : public CDlgOrvBase {
public:
    // A null context raises a COM error with E_POINTER.
    CDlgAppBase(S_APP_CONTEXT* context, unsigned templateId, QWidget* parent);

    S_APP_CONTEXT* GetAppContext() const { return m_pAppContext; }

    // The text of `controlId` in this dialog's table "dialogs/<template>.txt"
    // of the context's satellite (the template id itself: the caption); empty
    // when the satellite, the table or the id is missing.
    std::string DialogText(unsigned controlId) const;

protected:
    S_APP_CONTEXT* m_pAppContext;

private:
    mutable std::optional<std::map<std::uint32_t, std::string>> texts_; // read on first use
};
