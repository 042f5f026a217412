#pragma once
// A dialog template of a satellite bundle: the file "dialogs/<id>.txt" gives
// the dialog's texts by control id and, on two reserved rows, its size in
// dialog units and its font (common/resources/README.md). The control
// positions are laid out in code by control id; this class turns dialog
// units into pixels with the template's font, as the dialog manager does.
#include "platform/gdi/GdiTypes.h"
#include "platform/locale/SatelliteBundle.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

class CDialogTemplate {
public:
    // Reserved rows of the table: "<width> <height>" in dialog units, and
    // "<points> <face name>".
    static constexpr std::uint32_t kSizeRow = 0xFFFF0000u;
    static constexpr std::uint32_t kFontRow = 0xFFFF0001u;
    // The system's dialog base units, for a template without a font.
    static constexpr int kSystemBaseX = 8;
    static constexpr int kSystemBaseY = 16;

    // Template `id` of `bundle`; nothing when the bundle is null, lacks the
    // file, or the file is no valid table with a size row.
    static std::optional<CDialogTemplate> Find(const platform::locale::SatelliteBundle* bundle, unsigned id);

    unsigned Id() const { return id_; }
    // Text of `controlId` (the template's own id: the caption); empty when the table lacks it.
    std::string Text(std::uint32_t controlId) const;
    // The template's font; an empty face when it names none.
    const std::string& FontFace() const { return face_; }
    double FontPoints() const { return points_; }

    // Pixels per 4 horizontal and 8 vertical dialog units on the screen:
    // from the template's font, or the system's when it has none.
    platform::gdi::SIZE BaseUnits() const;
    // A rectangle in dialog units as pixels.
    platform::gdi::RECT ToPixels(const platform::gdi::RECT& dialogUnits) const;
    // The dialog's client size in pixels.
    platform::gdi::SIZE SizeInPixels() const;
    // The dialog's size in HIMETRIC at the screen's pixels per inch, rounded.
    platform::gdi::SIZE SizeInHimetric() const;

private:
    unsigned id_ = 0;
    int widthDlu_ = 0;
    int heightDlu_ = 0;
    std::string face_;
    double points_ = 0;
    std::map<std::uint32_t, std::string> texts_;
};
