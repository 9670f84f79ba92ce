// The entry points of sdk36-pdf.so (pdf_module.h).
#include <QGuiApplication>
#include <exception>

#include "pdf.h"
#include "pdf_module.h"

namespace {

// Qt's warnings (no runtime folder, the offscreen platform's remarks) are
// not the user's business on sdk36's standard error.
void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

extern "C" __attribute__((visibility("default"))) const char* mosalix_pdf_interface() {
  return mosalix::print::kPdfModuleInterface;
}

extern "C" __attribute__((visibility("default"))) bool mosalix_pdf_write(const mosalix::booklet::Booklet& booklet,
                                                                         std::string& pdf, std::string& message) {
  try {
    const QtMessageHandler previous = qInstallMessageHandler(Quiet);
    bool written = false;
    {
      // The offscreen platform whatever the environment says: no display is
      // needed or touched. The fonts come from fontconfig, as on a desktop.
      static char name[] = "sdk36";
      static char option[] = "-platform";
      static char platform[] = "offscreen";
      static char* argv[] = {name, option, platform, nullptr};
      int argc = 3;
      QGuiApplication application(argc, argv);
      written = mosalix::print::PdfBytes(booklet, pdf);
    }
    qInstallMessageHandler(previous);
    if (!written) message = "Qt n'a pas pu dessiner les pages du PDF.";
    return written;
  } catch (const std::exception& e) {
    message = std::string("Erreur inattendue en écrivant le PDF : ") + e.what();
    return false;
  }
}
