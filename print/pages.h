// The pages of a booklet (booklet.h) painted with Qt, for a PDF file and for a
// printer alike: one puzzle per page, as large as the paper allows below its
// heading, then the solution pages, four solutions to a page.
//
// Everything is laid out in millimetres from the paper's top-left corner and
// painted in the device's own units, so that a PDF (QPdfWriter) and a printer
// (QPrinter) get the same pages. Needs a QGuiApplication (the fonts).
#pragma once

#include <QRectF>
#include <QSizeF>
#include <vector>

#include "booklet.h"

class QPagedPaintDevice;

namespace mosalix::print {

// The paper in millimetres, portrait.
QSizeF PaperSize(booklet::Paper paper);

// The blank border around everything printed, in millimetres: no printer
// needs more, and what is printed is never cut off.
inline constexpr double kMargin = 12;

// Where a puzzle page's parts go, in millimetres from the paper's corner.
struct PuzzlePageLayout {
  QRectF heading;  // the title and the label on the first line, the details on the second
  QRectF grid;     // the grid's square, its outer line included
  QRectF footer;   // the page number
};
// `margin`: at least kMargin, more when a printer cannot print so near its edge.
PuzzlePageLayout LayOutPuzzlePage(QSizeF paper, double margin = kMargin);

// A solution page: the heading, and the squares of its kSolutionsPerPage
// grids, left to right then top to bottom, each under its caption.
struct SolutionPageLayout {
  QRectF heading;
  std::vector<QRectF> captions;
  std::vector<QRectF> grids;
  QRectF footer;
};
SolutionPageLayout LayOutSolutionPage(QSizeF paper, double margin = kMargin);

// The centre of cell n (1..1296) of a grid drawn in the square `grid`.
QPointF CellCentre(const QRectF& grid, int n);

// Paints every page of `booklet` on `device`, whose origin must be the
// paper's corner (a PDF writer without margins, a printer set to its full
// page). The pages are laid out on the device's paper, whatever its size and
// orientation (a printer's may not be the booklet's), with margins of
// kMargin or the printer's own minimum, whichever is larger. False when the
// device cannot be painted on.
bool PaintBooklet(const booklet::Booklet& booklet, QPagedPaintDevice& device);

}  // namespace mosalix::print
