#include "booklet_pdf.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "compose.h"
#include "gridfile.h"
#include "pdf_module.h"

namespace mosalix::cli {

namespace {

// The folder of the running sdk36, links resolved ("" when unknown).
std::string ProgramFolder() {
  std::vector<char> path(4096);
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) return {};
  const std::string program(path.data(), static_cast<std::size_t>(length));
  return program.substr(0, program.rfind('/'));
}

// The module: beside sdk36 in the build folder, else where it is installed
// (MOSALIX_PDF_MODULE_DIR, relative to the programs' folder).
void* LoadModule() {
  const std::string folder = ProgramFolder();
  const std::string places[] = {folder + "/" + print::kPdfModuleFile,
                                folder + "/" MOSALIX_PDF_MODULE_DIR "/" + print::kPdfModuleFile};
  for (const std::string& place : places) {
    if (access(place.c_str(), F_OK) != 0) continue;
    void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      const char* why = dlerror();
      throw Failure{"Impossible de charger le module d'écriture des PDF " + Quoted(place) + " : " +
                    (why != nullptr ? why : "raison inconnue") + "."};
    }
    return module;
  }
  throw Failure{std::string("Le module d'écriture des PDF (") + print::kPdfModuleFile + ") est introuvable près de " +
                Quoted(folder) + " : sdk36 a-t-il été construit et installé avec Qt ?"};
}

}  // namespace

BookletOptions ReadBookletOptions(const Arguments& arguments) {
  BookletOptions options;
  if (arguments.Has("--title")) options.title = arguments.Text("--title");
  options.byScore = arguments.Has("--by-score");
  if (arguments.Has("--paper")) {
    const std::string& text = arguments.Text("--paper");
    const std::optional<booklet::Paper> paper = booklet::ParsePaper(text);
    if (!paper) throw Failure{"Format de papier inconnu " + Quoted(text) + " : a4 ou letter sont possibles."};
    options.paper = *paper;
  }
  return options;
}

std::string BookletPdf(const booklet::Booklet& booklet) {
  // Loaded once, kept until the process ends.
  static void* const module = LoadModule();
  const auto interface = reinterpret_cast<print::InterfaceFunction>(dlsym(module, print::kInterfaceSymbol));
  const auto write = reinterpret_cast<print::WriteFunction>(dlsym(module, print::kWriteSymbol));
  if (interface == nullptr || write == nullptr || std::strcmp(interface(), print::kPdfModuleInterface) != 0) {
    throw Failure{"Le module d'écriture des PDF ne va pas avec ce sdk36 : ils ne viennent pas de la même version."};
  }
  std::string pdf, message;
  if (!write(booklet, pdf, message)) throw Failure{message};
  return pdf;
}

void WriteBookletPdf(const booklet::Booklet& booklet, const std::string& path) {
  const gridfile::StoreResult stored = gridfile::StoreBytes(path, BookletPdf(booklet));
  if (stored.status != gridfile::StoreStatus::Complete) throw Failure{stored.message};
}

}  // namespace mosalix::cli
