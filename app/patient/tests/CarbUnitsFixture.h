#pragma once
// The system store's units on a test installation of its own (database and
// registry), the program's English satellite, dialogs answered through the
// modal seam: what the carbohydrate and system options dialogs are tested on.
#include "ExportFixture.h"

#include "app/patient/ApplyAppLocale.h"
#include "app/patient/CarbUnitList.h"
#include "app/patient/src/DialogControls.h"
#include "app/shell/grids/CListBoxGrid.h"
#include "app/shell/grids/CListBoxRowStore.h"
#include "VelOrviaData/VelOrviaData.h"
#include "VelUtilities/PelControls.h"
#include "platform/com/Variant.h"
#include "platform/ui/ControlSite.h"
#include "testing/DatabaseSnapshot.h"

#include <QApplication>
#include <QDialog>
#include <QTest>

#include <string>
#include <vector>

namespace carb_testing {

using namespace VELORVIADATALib;
using platform::ui::ControlSite;

inline ControlSite* Control(const QWidget& dialog, int id) { return patient_dialogs::Site(&dialog, id); }

// Clicks control `id` of the dialog as the mouse would.
inline void Click(const QWidget& dialog, int id)
{
    ControlSite* control = Control(dialog, id);
    ASSERT_NE(control, nullptr) << id;
    QTest::mouseClick(control->ControlWidget(), Qt::LeftButton, {}, QPoint(5, 5));
}

// A text control's, a radio's or a button's caption.
inline std::string Caption(const QWidget& dialog, int id)
{
    ControlSite* site = Control(dialog, id);
    if (!site) return "<none>";
    const platform::com::Variant caption = site->Driver().Get(PelControlsLib::PelStockDisp::Caption);
    return caption.vt == VT_BSTR ? platform::com::BstrToUtf8(caption.bstrVal) : std::string();
}

inline std::string EditText(const QWidget& dialog, int id) { return patient_dialogs::EditText(*Control(dialog, id)); }
inline void SetEditText(const QWidget& dialog, int id, const std::string& text)
{
    patient_dialogs::SetEditText(*Control(dialog, id), text);
}
inline bool Enabled(const QWidget& dialog, int id) { return patient_dialogs::IsControlEnabled(*Control(dialog, id)); }

// Whether the keyboard focus is inside control `id`.
inline bool HasFocus(const QWidget& dialog, int id)
{
    const QWidget* focus = QApplication::focusWidget();
    const ControlSite* site = Control(dialog, id);
    return focus && site && (focus == site || site->isAncestorOf(focus));
}

inline void Activate(QDialog& dialog)
{
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
}

// The cells of the grid's rows, top to bottom, a row's cells joined by "|".
inline std::vector<std::string> Rows(const CListBoxGrid& grid)
{
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < grid.Store().size(); ++i) {
        std::string row;
        for (std::size_t column = 0; column < 3; ++column)
            row += (column ? "|" : "") + grid.Store().Cell(i, column);
        rows.push_back(row);
    }
    return rows;
}

// The first cell of the selected row; "" when none is selected.
inline std::string SelectedName(const CListBoxGrid& grid)
{
    std::vector<unsigned> rows;
    grid.GetSelectedRows(rows);
    return rows.empty() ? std::string() : grid.Store().Cell(rows.front() - 1, 0);
}

class CarbUnitsFixture : public export_testing::ExportFixture {
protected:
    // A presentation of the store's measurement object in the context's
    // language, and its units interface.
    void OpenUnits()
    {
        presentation = CreateWithAppLocale<IPresentation>(&context, CLSID_CoMeasurement);
        ASSERT_EQ(presentation.As(units), S_OK);
    }
    void TearDown() override
    {
        // The measurement objects' language is one per process: all go, so the next test may set its own.
        units = nullptr;
        presentation = nullptr;
        ExportFixture::TearDown();
    }

    // A custom unit stored through the store; its id.
    _E_UNIT_OF_MEAS AddCustom(const std::string& name, const std::string& abbr, double factor)
    {
        platform::com::Bstr n(name), a(abbr);
        _S_CARB_INFO record{UNIT_NONE, CARB_CUSTOM, n.Get(), a.Get(), factor};
        EXPECT_EQ(units->AddCustomCarb(&record), S_OK);
        return record.eUnit;
    }
    CarbUnitList Stored()
    {
        CarbUnitList list;
        ReadCarbUnits(units.Get(), list);
        return list;
    }
    // The custom units as stored: "name|abbreviation|factor" each.
    std::vector<std::string> StoredCustom()
    {
        std::vector<std::string> custom;
        for (const CarbUnit& unit : Stored())
            if (unit.kind == CARB_CUSTOM)
                custom.push_back(unit.name + "|" + unit.abbr + "|" + std::to_string(int(unit.factor)));
        return custom;
    }
    _E_UNIT_OF_MEAS DisplayUnit(_E_MEAS_PARAM param)
    {
        _E_UNIT_OF_MEAS unit = UNIT_NONE;
        EXPECT_EQ(units->GetDisplayUnit(param, &unit), S_OK);
        return unit;
    }
    std::string Snapshot() { return beacon_testing::DatabaseSnapshot(Database()); }

    platform::com::ComPtr<IPresentation> presentation;
    platform::com::ComPtr<IUnits> units;
};

} // namespace carb_testing
