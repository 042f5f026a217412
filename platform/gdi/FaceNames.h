#pragma once
// Face names resolve to the fonts the installation brings, whatever else the
// machine has: the scheme's and the controls' faces ("Arial", "MS Sans
// Serif", "Times New Roman", "Courier New", ...) to the metric-compatible
// Liberation Sans, Serif and Mono, each followed by a font that covers
// Chinese, Japanese and Korean. Without this, a face the machine lacks goes
// to whatever the desktop's font configuration prefers (another sans with
// other widths, or boxes for CJK names), so texts would measure and read
// differently from machine to machine.
#include <QString>
#include <QStringList>

#include <cstdint>

namespace platform::gdi {

// The families a face is drawn with, first choice first. A mapped face (case
// ignored) gives its installed font and the CJK font; an empty face the
// installed font of its family bits (FF_ROMAN serif, FF_MODERN or fixed pitch
// mono, anything else sans); any other face itself and the CJK font.
QStringList FamiliesForFace(const QString& face, std::uint8_t pitchAndFamily = 0);

// Makes Qt's own font matching resolve the mapped faces the same way, so a
// widget given a face name draws with the fonts device contexts use. Done
// when the application object is created in any program that loads this
// layer; calling it again changes nothing.
void MapFaceNames();

} // namespace platform::gdi
