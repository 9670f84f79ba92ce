#include "pdf.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include "pages.h"

namespace mosalix::print {

bool PdfBytes(const booklet::Booklet& booklet, std::string& pdf) {
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(QString::fromStdString(booklet.title));
    writer.setCreator(QStringLiteral("Mosalix"));
    // The pages lay out their own margins from the paper's corner.
    writer.setPageLayout(QPageLayout(QPageSize(booklet.paper == booklet::Paper::Letter ? QPageSize::Letter : QPageSize::A4),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    if (!PaintBooklet(booklet, writer)) return false;
  }
  pdf.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  return true;
}

}  // namespace mosalix::print
