// Cell entry, hints and the stop key; the menu commands; open and save.
#include <QAction>
#include <QApplication>
#include <QColor>
#include <QUndoStack>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>

#include <atomic>
#include <optional>
#include <string>

#include "MessageBoxes.h"
#include "System.h"
#include "Texts.h"
#include "Unit3.h"
#include "compose.h"
#include "free_tables.h"
#include "gridfile.h"
#include "pages.h"
#include "pdf.h"
#include "solver.h"
#include "symbols.h"

namespace {

constexpr char16_t kBackspace = 8;
constexpr char16_t kEscape = 27;

// The filter of both file dialogs: one entry listing the grid files.
const char* const kGridFileFilter = "fichier SUDOKU *.sdk|*.sdk";
// The filter of the dialog that names an exported PDF.
const char* const kPdfFilter = "document PDF *.pdf|*.pdf";

// How long the window lets the complete solver look for the grid's verdict
// when it prints: beyond, the heading says the search stopped.
constexpr double kRatingSeconds = 10;

// The candidate string of cell n, from tables just rebuilt from all cells.
std::string FreshCandidates(const mosalix::CellTexts& cells, int n) {
  mosalix::BuildFreeTables(cells);
  const int row = mosalix::RowOf(n);
  const int column = mosalix::ColumnOf(n);
  return mosalix::CommonFree(mosalix::RowFree[row], mosalix::ColFree[column],
                             mosalix::BoxFree[mosalix::BoxOf(row, column)]);
}

int NumberOf(const QObject* sender) {
  return sender ? mosalix::CellNumberFromName(sender->objectName().toStdString()) : 0;
}

// File names travel to the grid files as the bytes the file system uses.
std::string LocalPath(const QString& name) { return QFile::encodeName(name).toStdString(); }
QString FromLocalPath(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace

// ---- Cell entry, hints, stop key ----

void TForm3::EditKeyPress(QObject* Sender, QChar& Key) {
  if (Key.unicode() == kBackspace) return;
  if (Key.unicode() >= u'a' && Key.unicode() <= u'z') Key = QChar(Key.unicode() - (u'a' - u'A'));
  const char16_t code = Key.unicode();
  if (code > 127 || !mosalix::IsSymbol(static_cast<char>(code))) {
    Key = QChar();
    qtlayer::Beep();
    return;
  }
  const int n = NumberOf(Sender);
  // The handler serves the cells only, so n is a cell number; a stray sender
  // gets nothing into the grid.
  if (n == 0 || FreshCandidates(*this, n).find(static_cast<char>(code)) == std::string::npos) {
    Key = QChar();
    qtlayer::Beep();
  }
}

void TForm3::FormMouseMove(QObject* Sender, Qt::KeyboardModifiers, int, int) {
  const int n = NumberOf(Sender);
  if (n == 0) return;
  qtlayer::CellEdit* cell = Cell(n);
  if (ReadCellText(n) != '\0') {
    cell->setToolTip(QString());
    return;
  }
  cell->setToolTip(QString::fromStdString(FreshCandidates(*this, n)));
}

void TForm3::FormKeyPress(QObject*, QChar& Key) {
  if (Key.unicode() == kEscape) mosalix::StopRequested = true;
}

// ---- Menu commands ----

void TForm3::init1Click(QObject*) {
  Record(QStringLiteral("init"), [this] {
    // A solution run in progress sees the new count and ends before it
    // writes into the cleared (or newly opened) grid.
    ++replacements_;
    for (int n = 1; n <= mosalix::kCellCount; ++n) {
      qtlayer::CellEdit* cell = Cell(n);
      cell->clear();
      cell->SetBackground(qtlayer::WindowBackground());
      cell->SetSymbolColour(QColor(0x00, 0x00, 0x00));
    }
    // What is typed from now on is no puzzle's given.
    SetPuzzle({});
  });
}

void TForm3::test4Click(QObject* Sender) {
  if (auto* item = qobject_cast<QAction*>(Sender)) item->setChecked(!item->isChecked());
}

void TForm3::Aide1Click(QObject*) {
  qtlayer::ShowMessage(mosalix::texts::DisplayText(mosalix::texts::HelpText()));
}

void TForm3::Credit1Click(QObject*) {
  qtlayer::ShowMessage(mosalix::texts::DisplayText(mosalix::texts::CreditText()));
}

void TForm3::Couleur1Click(QObject*) {
  // The context menu gave its cell the focus before it opened; the cell is
  // taken now, so that whatever the dialog does with the focus the colour goes
  // to the cell whose menu was used.
  const int n = NumberOf(focusWidget());
  if (!ColorDialog1->Execute()) return;
  if (n != 0) Record(QStringLiteral("Couleur"), [&] { Cell(n)->SetSymbolColour(ColorDialog1->Color); });
}

// ---- Open and save ----

void TForm3::Ouvrir1Click(QObject* Sender) {
  OpenDialog1->Filter = QString::fromUtf8(kGridFileFilter);
  if (!OpenDialog1->Execute()) return;
  OpenGridFile(Sender, OpenDialog1->FileName);
}

bool TForm3::OpenGridFile(QObject* Sender, const QString& name) {
  // The file is read and checked in full before the grid is cleared, so a
  // file that cannot be used leaves the grid as it was. Regular files only:
  // a pipe or a device could hold the window for as long as it sends nothing.
  mosalix::gridfile::GridTexts texts{};
  const mosalix::gridfile::LoadResult result =
      mosalix::gridfile::ReadGridFile(LocalPath(name), texts, mosalix::gridfile::FileKinds::RegularOnly);
  if (result.status != mosalix::gridfile::LoadStatus::Complete) {
    qtlayer::ShowError(QString::fromStdString(result.message));
    return false;
  }
  // The file's symbols are the puzzle's givens.
  Record(QStringLiteral("Ouvrir"), [&] {
    init1Click(Sender);
    mosalix::gridfile::FillCells(texts, *this);
    SetPuzzle(texts);
  });
  return true;
}

void TForm3::OpenAtStart(const QString& name) {
  // A relative name is taken from the folder the program was started in;
  // the open dialog shows the full path, as after a choice of its own.
  OpenDialog1->FileName = QFileInfo(name).absoluteFilePath();
  init1Click(nullptr);
  OpenGridFile(nullptr, OpenDialog1->FileName);
  // The history begins with the grid the program started on.
  History1->clear();
}

void TForm3::Enregistrer1Click(QObject*) {
  SaveDialog1->Filter = QString::fromUtf8(kGridFileFilter);
  if (!SaveDialog1->Execute()) return;
  const std::string path = mosalix::gridfile::FileNameRule(LocalPath(SaveDialog1->FileName));
  SaveDialog1->FileName = FromLocalPath(path);
  const mosalix::gridfile::StoreResult result = mosalix::gridfile::Store(path, *this);
  if (result.status != mosalix::gridfile::StoreStatus::Complete)
    qtlayer::ShowError(QString::fromStdString(result.message));
}

// ---- Print and export ----

namespace {

// The grid as it stands, on one page under its heading: the symbols the
// cells hold, the givens among them rated beside the window under the work
// dialog captioned `title`, which may stop it: nothing then.
std::optional<mosalix::booklet::Booklet> GridBooklet(TForm3& form, const QString& title) {
  mosalix::booklet::Entry entry;
  for (int n = 1; n <= mosalix::kCellCount; ++n) {
    entry.grid.symbols[n - 1] = form.ReadCellText(n);
    entry.grid.given[n - 1] = form.CellIsGiven(n);
  }
  const mosalix::booklet::Cells givens = mosalix::booklet::GivensOf(entry.grid);
  qtlayer::WorkDialog& work = *form.WorkDialog1;
  work.Title = title;
  work.Label = QStringLiteral("Évaluation de la grille pour sa page…");
  work.Status = nullptr;
  work.LimitSeconds = 0;  // the rating's own limit below
  work.ExtendSeconds = 0;
  mosalix::puzzle::Rating rating;
  const auto run = work.Run([&](const std::atomic<bool>& stop) {
    mosalix::search::Limits limits;
    limits.seconds = kRatingSeconds;
    limits.stop = &stop;
    rating = mosalix::puzzle::Rate(givens, limits);
  });
  if (run != qtlayer::WorkDialog::Outcome::Done) return std::nullopt;
  entry.rating = rating;
  return mosalix::booklet::Compose({entry}, mosalix::booklet::kDefaultTitle, mosalix::booklet::Paper::A4, false);
}

// A name that does not end in ".pdf" (in any case) gains it.
std::string PdfFileName(const std::string& name) {
  const std::string end = name.size() >= 4 ? name.substr(name.size() - 4) : std::string();
  const bool pdf = end.size() == 4 && end[0] == '.' && (end[1] | 0x20) == 'p' && (end[2] | 0x20) == 'd' &&
                   (end[3] | 0x20) == 'f';
  return pdf ? name : name + ".pdf";
}

}  // namespace

void TForm3::Imprimer1Click(QObject*) {
  // The printer's own paper (the system's default, or the one chosen in the
  // dialog): the page is laid out on it.
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(QString::fromUtf8(mosalix::booklet::kDefaultTitle));
  if (!PrintDialog1->Execute(printer)) return;
  const std::optional<mosalix::booklet::Booklet> booklet = GridBooklet(*this, QStringLiteral("Imprimer"));
  if (!booklet) return;
  if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
    // Printed to a PDF file: the page painted in memory on the printer's
    // paper, then stored as "Exporter en PDF…" stores it, checked, whole or
    // not at all (Qt's printer would report a failed write as done).
    std::string pdf;
    if (!mosalix::print::PdfBytes(*booklet, printer.pageLayout(), pdf)) {
      qtlayer::ShowError(QStringLiteral("Impossible de dessiner la page du PDF."));
      return;
    }
    const mosalix::gridfile::StoreResult result = mosalix::gridfile::StoreBytes(LocalPath(printer.outputFileName()), pdf);
    if (result.status != mosalix::gridfile::StoreStatus::Complete)
      qtlayer::ShowError(QString::fromStdString(result.message));
    return;
  }
  if (!mosalix::print::PaintBooklet(*booklet, printer)) {
    qtlayer::ShowError(QStringLiteral("Impossible d'imprimer la grille : l'imprimante n'a pas pu être préparée."));
  }
}

void TForm3::ExporterPDF1Click(QObject*) {
  SaveDialog2->Filter = QString::fromUtf8(kPdfFilter);
  if (!SaveDialog2->Execute()) return;
  const std::string path = PdfFileName(LocalPath(SaveDialog2->FileName));
  SaveDialog2->FileName = FromLocalPath(path);
  const std::optional<mosalix::booklet::Booklet> booklet = GridBooklet(*this, QStringLiteral("Exporter en PDF"));
  if (!booklet) return;
  std::string pdf;
  if (!mosalix::print::PdfBytes(*booklet, pdf)) {
    qtlayer::ShowError(QStringLiteral("Impossible de dessiner la page du PDF."));
    return;
  }
  const mosalix::gridfile::StoreResult result = mosalix::gridfile::StoreBytes(path, pdf);
  if (result.status != mosalix::gridfile::StoreStatus::Complete)
    qtlayer::ShowError(QString::fromStdString(result.message));
}
