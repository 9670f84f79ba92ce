// A booklet as a PDF file, written by Qt's own PDF writer.
#pragma once

#include <string>

#include "booklet.h"

class QPageLayout;

namespace mosalix::print {

// The bytes of the booklet's PDF: its pages on its paper, the fonts' glyphs
// embedded, the title and the program in the document's properties. Needs a
// QGuiApplication. False only when Qt could not paint the pages.
bool PdfBytes(const booklet::Booklet& booklet, std::string& pdf);

// The same on the paper and orientation of `layout` (a printer's) instead of
// the booklet's, the pages laid out on it as PaintBooklet lays them out.
bool PdfBytes(const booklet::Booklet& booklet, const QPageLayout& layout, std::string& pdf);

}  // namespace mosalix::print
