#pragma once
// The base of a control's property page: dialog controls bound to the
// objects' properties by name. A derived page lists its fields (dialog
// control id, property name, kind, label); the base builds the page's
// widgets (object names: the control ids), shows the first object's values,
// tells its site when an edit makes it dirty, checks numbers on Apply (a
// value that is no integer in the field's range is refused with a message
// and nothing is applied) and writes every field to every object. A field
// without a property name is shown disabled and exchanges nothing.
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ControlInterfaces.h"
#include "platform/com/Variant.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace platform::ui {

class COlePropertyPage : public com::ComObjectRoot, public IPropertyPage {
public:
    enum class FieldKind {
        List,   // drop list: the property is the chosen index
        Check,  // check box: a BOOL property
        Number, // edit: a whole number in [minimum, maximum]
        Text,   // edit: a text property
    };
    struct Field {
        int id;
        std::string property; // empty: shown disabled, not exchanged
        FieldKind kind;
        QString label;
        std::vector<QString> items; // a list's entries
        long minimum = -32768;
        long maximum = 32767;
    };

    HRESULT SetPageSite(IPropertyPageSite* site) override;
    HRESULT Activate(HWND parent, const gdi::RECT* bounds, BOOL modal) override;
    HRESULT Deactivate() override;
    HRESULT GetPageInfo(PROPPAGEINFO* info) override;
    HRESULT SetObjects(ULONG count, IUnknown** objects) override;
    HRESULT Show(UINT command) override;
    HRESULT Move(const gdi::RECT* bounds) override;
    HRESULT IsPageDirty() override;
    HRESULT Apply() override;
    HRESULT Help(const OLECHAR* helpFolder) override;
    HRESULT TranslateAccelerator(MSG* message) override;

    // The page's dialog control `id` (null before Activate).
    QWidget* Item(int id) const;

protected:
    // `title`: the page's tab caption; `templateId`: the page widget's object
    // name; `messageCaption`: the caption of its validation messages.
    COlePropertyPage(std::string title, int templateId, gdi::SIZE size, QString messageCaption);
    ~COlePropertyPage();

    virtual const std::vector<Field>& Fields() const = 0;

private:
    // Shows the first object's values; the page is clean afterwards.
    HRESULT Load();
    void MarkDirty();
    // The fields' values as the objects take them; false (after telling the
    // user) when a number is refused.
    bool Validate(std::vector<std::pair<const Field*, com::Variant>>& values) const;

    std::string title_;
    int templateId_;
    gdi::SIZE size_;
    QString messageCaption_;
    com::ComPtr<IPropertyPageSite> site_;
    std::vector<com::ComPtr<IDispatch>> objects_;
    std::unique_ptr<QWidget> page_;
    bool dirty_ = false;
    bool loading_ = false;
};

} // namespace platform::ui
