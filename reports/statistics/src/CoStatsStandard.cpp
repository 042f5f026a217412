/*
 * Connects the standard statistics interface to its table and adds tips for texts that were cut.
 * SetData hands the report to the table through the base's SetUpData. Once the window exists,
 * OnCreate installs an event filter that asks TipAt for the text under the pointer, going by the
 * cells of the last screen drawing.
 */
#include "reports/statistics/src/CoStatsStandard.h"

#include "reports/statistics/src/StatisticsResources.h"

#include "VelUtilities/Registration.h"
#include "platform/com/ComError.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace com = platform::com;

namespace {

// The control's own event interface (it fires none).
constexpr IID DIID_StatsStandardEvents = "{7A3C51E2-94B0-4F6E-8D2A-1C5B7E09F3D4}"_guid;

// Shows a cell's tip through Qt's tool-tip event.
class TipFilter : public QObject {
public:
    // The window is the filter's parent and deletes it. The control is held by reference and must
    // outlive the filter.
    TipFilter(QWidget* window, const CoStatsStandard& control) : QObject(window), control_(control) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip || watched != parent()) return false;
        auto* help = static_cast<QHelpEvent*>(event);
        const std::optional<std::string> tip = control_.TipAt(help->pos().x(), help->pos().y());
        const S_STATS_CELL* cell = control_.StandardTable().CellAt(help->pos().x(), help->pos().y());
        if (tip && cell) {
            // The tip goes as soon as the pointer leaves the cell.
            const QRect area(cell->rect.left, cell->rect.top, cell->rect.right - cell->rect.left,
                             cell->rect.bottom - cell->rect.top);
            QToolTip::showText(help->globalPos(), QString::fromStdString(*tip), static_cast<QWidget*>(parent()), area);
        } else {
            QToolTip::hideText();
        }
        // The event counts as handled even when there is no tip, so the window does not process it
        // further.
        return true;
    }

private:
    const CoStatsStandard& control_;
};

} // namespace

HRESULT CoStatsStandard::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(com::ThisComModule(), kStatsStandardScript, registering);
}

CoStatsStandard::CoStatsStandard() : CStatsControl(DIID_StatsStandardEvents, table_, "Standard Stats") {}

HRESULT CoStatsStandard::SetData(VELMETAPATIENTLib::_S_REPORT_DATA** ppReportData, std::int32_t nNumMeas,
                                 VELMETAPATIENTLib::_S_TARGET_INFO* pTargetInfo, UINT uiNumRangeDays)
{
    return SetUpData([&] { table_.SetData(ppReportData, nNumMeas, pTargetInfo, uiNumRangeDays); });
}

std::optional<std::string> CoStatsStandard::TipAt(int x, int y) const
{
    const S_STATS_CELL* cell = table_.CellAt(x, y);
    // Whole texts get no tip, as they can be read in the cell.
    if (!cell || !cell->bTruncated) return std::nullopt;
    return cell->text;
}

void CoStatsStandard::OnCreate()
{
    // The base goes first, so the measurement object and ambients are dealt with before tips can
    // be asked for.
    CStatsControl::OnCreate();
    if (QWidget* window = Widget()) window->installEventFilter(new TipFilter(window, *this));
}
