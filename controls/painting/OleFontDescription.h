#pragma once
// The drawing description of an OLE font, so that a font holder can take a
// font a container or a client hands over as an object.
#include "platform/gdi/GdiObjects.h"
#include "platform/oleobjects/OleFont.h"

// At the screen's 96 pixels per inch; throws ComError when the font cannot tell its name or size.
platform::gdi::LOGFONT LogFontOf(IFont& font);
