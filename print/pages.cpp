#include "pages.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QString>
#include <algorithm>

namespace mosalix::print {

namespace {

using booklet::Booklet;
using booklet::PrintedGrid;

// The heading: the title line (title left, label right), then the details.
constexpr double kTitleLine = 8;     // mm
constexpr double kDetailsLine = 6;   // mm
constexpr double kHeading = kTitleLine + kDetailsLine;
constexpr double kHeadingGap = 4;    // between the heading and the grid
constexpr double kFooter = 5;        // the page number's line, on the bottom margin's edge
constexpr double kFooterGap = 3;
// Solution pages: the gaps between the two columns and the two rows, and
// each grid's caption above it.
constexpr double kColumnGap = 8;
constexpr double kRowGap = 6;
constexpr double kCaption = 6;

constexpr double kPointsPerMm = 72 / 25.4;

// DejaVu Sans Mono tells 0 from O (a dotted zero), 1 from I and l (serifs),
// 5 from S and 8 from B; DejaVu Sans sets the headings. Both come with
// fonts-dejavu-core, and Qt embeds the glyphs used in the PDF.
const char* const kSymbolFamily = "DejaVu Sans Mono";
const char* const kTextFamily = "DejaVu Sans";

const QColor kGivenColour(0, 0, 0);
const QColor kFilledColour(0x1F, 0x4E, 0xA8);  // a person's or a solution's symbols: blue
const QColor kThinLineColour(0x70, 0x70, 0x70);
const QColor kFooterColour(0x60, 0x60, 0x60);

QFont Font(const char* family, double points, bool bold) {
  QFont font(QString::fromLatin1(family));
  font.setStyleHint(QString::fromLatin1(family) == QLatin1String(kSymbolFamily) ? QFont::TypeWriter : QFont::SansSerif);
  font.setPointSizeF(points);
  font.setBold(bold);
  // Outlines as designed, whatever the device's resolution.
  font.setHintingPreference(QFont::PreferNoHinting);
  // No ligatures: "difficile" keeps its three letters, and a reader of the
  // PDF finds and copies the word as it is written.
  font.setStyleStrategy(QFont::PreferNoShaping);
  return font;
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Paints in millimetres on a device counted in its own units.
class Sheet {
 public:
  Sheet(QPainter& painter, QPagedPaintDevice& device)
      : painter_(painter), device_(device), unit_(device.logicalDpiX() / 25.4) {}

  double Device(double mm) const { return mm * unit_; }
  QPointF Device(QPointF mm) const { return mm * unit_; }
  QRectF Device(const QRectF& mm) const { return {mm.topLeft() * unit_, mm.size() * unit_}; }

  void Heading(const QRectF& area, const QString& title, const QString& label, const QString& details) {
    const QFont big = Font(kTextFamily, 15, true);
    const QFontMetricsF bigMetrics(big, &device_);
    const QRectF line = Device(QRectF(area.left(), area.top(), area.width(), kTitleLine));
    painter_.setPen(kGivenColour);
    painter_.setFont(big);
    const double labelWidth = bigMetrics.horizontalAdvance(label);
    painter_.drawText(line, Qt::AlignRight | Qt::AlignVCenter, label);
    // A long title gives way to the label: it ends in "…" rather than run into it.
    const double room = line.width() - labelWidth - Device(6);
    painter_.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, bigMetrics.elidedText(title, Qt::ElideRight, room));
    const QFont small = Font(kTextFamily, 10, false);
    painter_.setFont(small);
    const QRectF second = Device(QRectF(area.left(), area.top() + kTitleLine, area.width(), kDetailsLine));
    painter_.drawText(second, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetricsF(small, &device_).elidedText(details, Qt::ElideRight, second.width()));
  }

  void Footer(const QRectF& area, int page, int pages) {
    const QString text = Text(booklet::Footer(page, pages));
    if (text.isEmpty()) return;
    painter_.setPen(kFooterColour);
    painter_.setFont(Font(kTextFamily, 8, false));
    painter_.drawText(Device(area), Qt::AlignHCenter | Qt::AlignBottom, text);
  }

  // The grid in the square `area` (mm), its outer line included: thin lines
  // between cells, thick ones between boxes and around, then the symbols.
  void Grid(const QRectF& area, const PrintedGrid& grid) {
    const double cell = CellSide(area);
    const double outer = OuterLine(area);
    const QRectF cells = Device(area.adjusted(outer / 2, outer / 2, -outer / 2, -outer / 2));
    const double step = cells.width() / kSide;
    auto line = [&](int k, bool vertical) {
      const double at = (vertical ? cells.left() : cells.top()) + k * step;
      if (vertical) {
        painter_.drawLine(QPointF(at, cells.top()), QPointF(at, cells.bottom()));
      } else {
        painter_.drawLine(QPointF(cells.left(), at), QPointF(cells.right(), at));
      }
    };
    painter_.setBrush(Qt::NoBrush);
    painter_.setPen(QPen(kThinLineColour, Device(std::max(0.1, 0.03 * cell)), Qt::SolidLine, Qt::FlatCap));
    for (int k = 1; k < kSide; ++k) {
      if (k % kBoxSide != 0) {
        line(k, true);
        line(k, false);
      }
    }
    painter_.setPen(QPen(kGivenColour, Device(0.12 * cell), Qt::SolidLine, Qt::FlatCap));
    for (int k = kBoxSide; k < kSide; k += kBoxSide) {
      line(k, true);
      line(k, false);
    }
    painter_.setPen(QPen(kGivenColour, Device(outer), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter_.drawRect(cells);

    // The symbols: centred in their cells by their advance (the font is
    // monospaced) and their capital height (digits and capitals only).
    for (const bool given : {true, false}) {
      const QFont font = Font(kSymbolFamily, 0.84 * cell * kPointsPerMm, given);
      const QFontMetricsF metrics(font, &device_);
      const QPointF offset(-metrics.horizontalAdvance(QLatin1Char('0')) / 2, metrics.capHeight() / 2);
      painter_.setFont(font);
      painter_.setPen(given ? kGivenColour : kFilledColour);
      for (int n = 1; n <= kCellCount; ++n) {
        const char symbol = grid.symbols[static_cast<std::size_t>(n - 1)];
        if (symbol == '\0' || grid.given[static_cast<std::size_t>(n - 1)] != given) continue;
        const QPointF centre(cells.left() + (ColumnOf(n) + 0.5) * step, cells.top() + (RowOf(n) + 0.5) * step);
        painter_.drawText(centre + offset, QString(QLatin1Char(symbol)));
      }
    }
  }

  // A solution box without a grid: why there is none, in the middle of its square.
  void Missing(const QRectF& area, const QString& text) {
    painter_.setPen(QPen(kThinLineColour, Device(0.3), Qt::DashLine));
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRect(Device(area.adjusted(0.15, 0.15, -0.15, -0.15)));
    painter_.setPen(kGivenColour);
    painter_.setFont(Font(kTextFamily, 10, false));
    painter_.drawText(Device(area.adjusted(5, 5, -5, -5)), Qt::AlignCenter | Qt::TextWordWrap,
                      text);
  }

  void Caption(const QRectF& area, const QString& text) {
    painter_.setPen(kGivenColour);
    painter_.setFont(Font(kTextFamily, 10, true));
    painter_.drawText(Device(area), Qt::AlignLeft | Qt::AlignVCenter, text);
  }

  static double OuterLine(const QRectF& area) { return 0.16 * area.width() / kSide; }
  static double CellSide(const QRectF& area) { return (area.width() - OuterLine(area)) / kSide; }

 private:
  QPainter& painter_;
  QPagedPaintDevice& device_;
  double unit_;  // device units per millimetre
};

}  // namespace

QSizeF PaperSize(booklet::Paper paper) {
  return paper == booklet::Paper::Letter ? QSizeF(215.9, 279.4) : QSizeF(210, 297);
}

namespace {

// Every page's frame: the heading at the top, the footer at the bottom, and
// between them the body, where the grids go.
struct Frame {
  QRectF heading, body, footer;
};

Frame FrameOf(QSizeF paper, double margin) {
  const double width = paper.width() - 2 * margin;
  Frame frame;
  frame.heading = QRectF(margin, margin, width, kHeading);
  frame.footer = QRectF(margin, paper.height() - margin - kFooter, width, kFooter);
  const double top = frame.heading.bottom() + kHeadingGap;
  frame.body = QRectF(margin, top, width, frame.footer.top() - kFooterGap - top);
  return frame;
}

}  // namespace

PuzzlePageLayout LayOutPuzzlePage(QSizeF paper, double margin) {
  const Frame frame = FrameOf(paper, margin);
  const QRectF& body = frame.body;
  const double side = std::min(body.width(), body.height());
  return {frame.heading, QRectF(body.left() + (body.width() - side) / 2, body.top(), side, side), frame.footer};
}

SolutionPageLayout LayOutSolutionPage(QSizeF paper, double margin) {
  const Frame frame = FrameOf(paper, margin);
  const QRectF& body = frame.body;
  SolutionPageLayout layout{frame.heading, {}, {}, frame.footer};
  const double columnWidth = (body.width() - kColumnGap) / 2;
  const double rowHeight = (body.height() - kRowGap) / 2;
  const double side = std::min(columnWidth, rowHeight - kCaption);
  for (int i = 0; i < booklet::kSolutionsPerPage; ++i) {
    const double left = body.left() + (i % 2) * (columnWidth + kColumnGap) + (columnWidth - side) / 2;
    const double captionTop = body.top() + (i / 2) * (rowHeight + kRowGap);
    layout.captions.emplace_back(left, captionTop, side, kCaption);
    layout.grids.emplace_back(left, captionTop + kCaption, side, side);
  }
  return layout;
}

QPointF CellCentre(const QRectF& grid, int n) {
  const double outer = Sheet::OuterLine(grid);
  const double cell = Sheet::CellSide(grid);
  return {grid.left() + outer / 2 + (ColumnOf(n) + 0.5) * cell, grid.top() + outer / 2 + (RowOf(n) + 0.5) * cell};
}

bool PaintBooklet(const Booklet& booklet, QPagedPaintDevice& device) {
  QPageLayout layout = device.pageLayout();
  layout.setUnits(QPageLayout::Millimeter);
  const QSizeF paper = layout.fullRect().size();
  const QMarginsF least = layout.minimumMargins();
  const double margin = std::max({kMargin, least.left(), least.top(), least.right(), least.bottom()});
  QPainter painter;
  if (!painter.begin(&device)) return false;
  painter.setRenderHint(QPainter::Antialiasing);
  Sheet sheet(painter, device);
  const int pages = booklet::PageCount(booklet);
  const QString title = Text(booklet.title);
  int page = 0;
  auto next = [&] {
    if (page++ > 0) device.newPage();
  };

  const PuzzlePageLayout puzzleLayout = LayOutPuzzlePage(paper, margin);
  for (const booklet::PuzzlePage& puzzle : booklet.puzzles) {
    next();
    sheet.Heading(puzzleLayout.heading, title, Text(puzzle.label), Text(puzzle.details));
    sheet.Grid(puzzleLayout.grid, puzzle.grid);
    sheet.Footer(puzzleLayout.footer, page, pages);
  }

  const SolutionPageLayout solutionLayout = LayOutSolutionPage(paper, margin);
  for (const booklet::SolutionPage& solutions : booklet.solutionPages) {
    next();
    sheet.Heading(solutionLayout.heading, title, QString::fromUtf8(booklet::kSolutionsLabel), Text(solutions.details));
    for (std::size_t i = 0; i < solutions.boxes.size() && i < solutionLayout.grids.size(); ++i) {
      const booklet::SolutionBox& box = solutions.boxes[i];
      sheet.Caption(solutionLayout.captions[i], Text(box.label));
      if (box.grid) {
        sheet.Grid(solutionLayout.grids[i], *box.grid);
      } else {
        sheet.Missing(solutionLayout.grids[i], Text(box.missing));
      }
    }
    sheet.Footer(solutionLayout.footer, page, pages);
  }
  return painter.end();
}

}  // namespace mosalix::print
