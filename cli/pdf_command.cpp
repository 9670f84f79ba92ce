// sdk36 pdf: a booklet of grid files, one puzzle per page under a heading
// with its level, the solutions at the end if asked, as a PDF file; in the
// files' order, or by score with --by-score.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "booklet_pdf.h"
#include "command.h"
#include "compose.h"
#include "reports.h"

namespace mosalix::cli {

ExitStatus Pdf(const Arguments& arguments) {
  const BookletOptions options = ReadBookletOptions(arguments);
  const std::string& output = arguments.Text("-o");
  // Every file is read before anything is rated or written: one that cannot
  // be read stops the whole booklet.
  std::vector<gridfile::GridTexts> grids;
  for (const std::string& file : arguments.Operands()) {
    if (!output.empty() && gridfile::SameTarget(output, file)) {
      throw Failure{"Le livret remplacerait la grille " + Quoted(file) + "."};
    }
    grids.push_back(ReadInput(file).position.givens);  // a game's puzzle
  }
  if (output.empty() && isatty(STDOUT_FILENO) == 1) {
    throw Failure{"Le PDF ne s'écrit pas sur un terminal : donnez-lui un nom avec -o."};
  }

  std::vector<booklet::Entry> entries;
  for (const gridfile::GridTexts& grid : grids) {
    booklet::Entry entry;
    entry.grid = booklet::AllGivens(grid);
    WatchedSearch search(arguments.Seconds("--timeout"));
    entry.rating = puzzle::Rate(grid, search.Limits(), true);
    search.Finished();
    if (search.Interrupted()) return ReportInterrupted("Impression");
    entries.push_back(std::move(entry));
  }
  if (options.byScore) booklet::SortByScore(entries);
  const booklet::Booklet booklet =
      booklet::Compose(entries, options.title, options.paper, arguments.Has("--solutions"));
  if (output.empty()) {
    Print(BookletPdf(booklet));
  } else {
    WriteBookletPdf(booklet, output);
  }
  return ExitStatus::Success;
}

}  // namespace mosalix::cli
