#include "pdf.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include "pages.h"

namespace mosalix::print {

bool PdfBytes(const booklet::Booklet& booklet, const QPageLayout& layout, std::string& pdf) {
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(QString::fromStdString(booklet.title));
    writer.setCreator(QStringLiteral("Mosalix"));
    // The pages lay out their own margins from the paper's corner.
    writer.setPageLayout(QPageLayout(layout.pageSize(), layout.orientation(), QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    if (!PaintBooklet(booklet, writer)) return false;
  }
  pdf.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  return true;
}

bool PdfBytes(const booklet::Booklet& booklet, std::string& pdf) {
  const QPageSize paper(booklet.paper == booklet::Paper::Letter ? QPageSize::Letter : QPageSize::A4);
  return PdfBytes(booklet, QPageLayout(paper, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)), pdf);
}

}  // namespace mosalix::print
