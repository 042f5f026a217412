#include "controls/module/PelResources.h"

#include "platform/locale/SatelliteBundle.h"
#include "platform/oleobjects/OlePicture.h"

#include <QFile>
#include <QtGlobal>

#include <cstdint>
#include <map>

namespace {

const std::map<std::uint32_t, std::string>& Strings()
{
    static const std::map<std::uint32_t, std::string> table = [] {
        QFile file(":/PelControls/strings.txt");
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning("PelControls: the module's string table is missing");
            return std::map<std::uint32_t, std::string>();
        }
        std::string error;
        auto parsed = platform::locale::ParseResourceTable(file.readAll().toStdString(), &error);
        if (!parsed) qWarning("PelControls: the module's string table is damaged: %s", error.c_str());
        return parsed.value_or(std::map<std::uint32_t, std::string>());
    }();
    return table;
}

} // namespace

std::string PelLoadString(unsigned id)
{
    const auto& strings = Strings();
    const auto found = strings.find(id);
    return found == strings.end() ? std::string() : found->second;
}

QImage PelLoadBitmap(unsigned id) { return QImage(QString(":/PelControls/bitmaps/%1.png").arg(id)); }

QImage PelLoadIcon(unsigned id)
{
    return platform::ole::IconImage(QImage(QString(":/PelControls/icons/%1.png").arg(id)));
}
