// The PDF writer as a module that sdk36 loads only when it writes a PDF: the
// other subcommands never load Qt, which would cost each of them the time to
// load and link its libraries.
//
// The module is print/ built as a shared object (sdk36-pdf.so), beside sdk36
// in the build folder, in MOSALIX_INSTALL_MODULEDIR once installed
// (/usr/lib/<architecture>/mosalix in the package); this header is all that
// sdk36 knows of it. It runs Qt on its offscreen platform: no display is
// needed. Its two entry points, looked up by name, take the types of
// booklet.h, so the module and sdk36 must come from the same build: the
// interface string says which.
#pragma once

#include <string>

#include "booklet.h"
#include "mosalix_version.h"

namespace mosalix::print {

// The module's file name.
inline constexpr const char* kPdfModuleFile = "sdk36-pdf.so";

// Identifies the release and the layout of the types exchanged; the module
// must answer exactly this.
inline constexpr const char* kPdfModuleInterface = "mosalix " MOSALIX_VERSION " booklet 1";

// const char* mosalix_pdf_interface(): kPdfModuleInterface as the module was built.
inline constexpr const char* kInterfaceSymbol = "mosalix_pdf_interface";
using InterfaceFunction = const char* (*)();

// bool mosalix_pdf_write(const Booklet&, std::string& pdf, std::string& message):
// the PDF's bytes, or false with a French message.
inline constexpr const char* kWriteSymbol = "mosalix_pdf_write";
using WriteFunction = bool (*)(const booklet::Booklet& booklet, std::string& pdf, std::string& message);

}  // namespace mosalix::print
