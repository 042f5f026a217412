#pragma once
// The control module's compiled-in resources (the module has no satellite):
// its string table and its pictures, under ":/PelControls/" in Qt's resource
// tree ("strings.txt", "bitmaps/<id>.png" for the toolbox pictures,
// "icons/<id>.png").
#include <QImage>

#include <string>

// String `id` of the module's table (UTF-8); empty when the table lacks it.
std::string PelLoadString(unsigned id);
// Toolbox picture `id` (16 x 15, magenta where it is transparent); null when missing.
QImage PelLoadBitmap(unsigned id);
// Icon `id` (32 x 32), its magenta transparent; null when missing.
QImage PelLoadIcon(unsigned id);
