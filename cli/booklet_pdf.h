// What "pdf" and "generate --pdf" share: the booklet's options read from the
// command line, and its PDF made by the print module (pdf_module.h), which
// sdk36 loads only here: no other subcommand loads Qt.
#pragma once

#include <string>

#include "booklet.h"
#include "command.h"

namespace mosalix::cli {

struct BookletOptions {
  std::string title = booklet::kDefaultTitle;  // --title
  booklet::Paper paper = booklet::Paper::A4;    // --paper
  bool byScore = false;                         // --by-score (pdf only)
};

// --title, --paper and --by-score (kTitleOption, kPaperOption, kByScoreOption); a Failure for a paper
// that is not "a4" or "letter".
BookletOptions ReadBookletOptions(const Arguments& arguments);

// The bytes of the booklet's PDF. A Failure when the module is missing or
// comes from another build.
std::string BookletPdf(const booklet::Booklet& booklet);

// Writes the booklet's PDF under `path` as a grid file is written (a file is
// replaced whole or not at all); a Failure when it cannot be.
void WriteBookletPdf(const booklet::Booklet& booklet, const std::string& path);

}  // namespace mosalix::cli
