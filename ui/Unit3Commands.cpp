// Cell entry, hints and the stop key; the menu commands; open and save.
#include <QAction>
#include <QApplication>
#include <QColor>
#include <QUndoStack>
#include <QFile>
#include <QFileInfo>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QKeyEvent>
#include <QPageLayout>
#include <QPointer>
#include <QPrinter>
#include <QShortcut>
#include <QUndoStack>
#include <QSettings>
#include <QStatusBar>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <optional>
#include <string>
#include <utility>

#include "Application.h"
#include "MessageBoxes.h"
#include "System.h"
#include "Texts.h"
#include "Unit3.h"
#include "compose.h"
#include "free_tables.h"
#include "game_file.h"
#include "grid_text.h"
#include "gridfile.h"
#include "step.h"
#include "pages.h"
#include "pdf.h"
#include "solver.h"
#include "symbols.h"

using mosalix::CellIndexOf;

namespace {

constexpr char16_t kBackspace = 8;
constexpr char16_t kEscape = 27;

// The filter of both file dialogs: one entry listing the grid files.
const char* const kGridFileFilter = "fichier SUDOKU *.sdk|*.sdk";
// With the game's commands: the open dialog lists game files too, first
// with the grid files; the dialog that names a game file lists these.
const char* const kOpenFilter =
    "grille ou partie SUDOKU *.sdk *.sdkp|*.sdk;*.sdkp|fichier SUDOKU *.sdk|*.sdk|partie SUDOKU *.sdkp|*.sdkp";
const char* const kGameFileFilter = "partie SUDOKU *.sdkp|*.sdkp";
// The recent files kept, and where the settings keep them and the folder last used.
constexpr int kRecentFiles = 8;
const char* const kRecentKey = "fichiers/recents";
const char* const kFolderKey = "fichiers/dossier";
const char* const kPeerNotesKey = "notes/retirer-des-voisines";
// The pause after a change before the game in progress is saved.
constexpr int kAutosaveDelayMs = 1000;

// The program's settings (~/.config/mosalix/mosalix.conf).
QSettings Settings() { return QSettings(QStringLiteral("mosalix"), QStringLiteral("mosalix")); }

// The filter of the dialog that names an exported PDF.
const char* const kPdfFilter = "document PDF *.pdf|*.pdf";

// How long the window lets the complete solver look for the grid's verdict
// when it prints: beyond, the heading says the search stopped.
constexpr double kRatingSeconds = 10;

// The symbols of a mask in alphabet order, as a tooltip lists them.
QString SymbolsOf(mosalix::Mask symbols) {
  QString text;
  for (; symbols != 0; symbols = mosalix::WithoutLowest(symbols))
    text += QChar::fromLatin1(mosalix::IndexSymbolChar(mosalix::LowestBit(symbols)));
  return text;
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
  // A protected given refuses Backspace in AcceptEdit, as it refuses Delete.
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
  if (n == 0) {
    Key = QChar();
    qtlayer::Beep();
    return;
  }
  const char symbol = static_cast<char>(code);
  // Every symbol key rebuilds the free tables from all cells, as it always has.
  mosalix::BuildFreeTables(*this);
  if (Notes1 && Notes1->isChecked()) {
    // Note mode: the symbol goes to the cell's notes, not into the cell.
    Key = QChar();
    return TypeNote(n, symbol);
  }
  const std::string why = game_->WhyRefused(n - 1, symbol);
  if (!why.empty()) {
    Key = QChar();
    Refuse(why);
  }
}

void TForm3::Refuse(const std::string& why) {
  qtlayer::Beep();
  ShowStatus(QString::fromStdString(why));
}

bool TForm3::AcceptEdit(qtlayer::CellEdit* cell, const QString& after) {
  const int n = NumberOf(cell);
  if (n == 0 || restoring_ || !game_->GivensProtected() || !game_->IsGiven(n - 1)) return true;
  const std::string why = after.isEmpty() ? game_->WhyNotErased(n - 1)
                                          : game_->WhyRefused(n - 1, after.front().toLatin1());
  if (why.empty()) return true;
  Refuse(why);
  return false;
}

void TForm3::TypeNote(int n, char symbol) {
  const std::string why = game_->WhyNoNote(n - 1, symbol);
  if (!why.empty()) return Refuse(why);
  bool added = false;
  Record(QStringLiteral("Note"), [&] {
    added = game_->ToggleNote(n - 1, mosalix::SymbolIndex(symbol) - 1);
    game_->Touch();
  });
  const QString label = QString::fromStdString(mosalix::puzzle::CellLabel(n - 1));
  ShowStatus((added ? QStringLiteral("Note %1 ajoutée en %2.") : QStringLiteral("Note %1 retirée de %2."))
                 .arg(QChar::fromLatin1(symbol))
                 .arg(label));
}

void TForm3::FormMouseMove(QObject* Sender, Qt::KeyboardModifiers, int, int) {
  const int n = NumberOf(Sender);
  if (n == 0) return;
  qtlayer::CellEdit* cell = Cell(n);
  if (ReadCellText(n) != '\0') {
    cell->setToolTip(QString());
    return;
  }
  // Without the candidates struck by applied hints.
  cell->setToolTip(SymbolsOf(game_->Candidates(n - 1)));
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
    // What is typed from now on is no puzzle's given; no notes, nothing
    // struck, the time from zero.
    game_->Reset();
  });
}

void TForm3::test4Click(QObject* Sender) {
  if (auto* item = qobject_cast<QAction*>(Sender)) item->setChecked(!item->isChecked());
}

void TForm3::Aide1Click(QObject*) {
  ShowMessage(mosalix::texts::DisplayText(mosalix::texts::HelpText()));
}

void TForm3::Credit1Click(QObject*) {
  ShowMessage(mosalix::texts::DisplayText(mosalix::texts::CreditText()));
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
  OpenDialog1->Filter = QString::fromUtf8(gameCommands_ ? kOpenFilter : kGridFileFilter);
  if (gameCommands_) StartInLastFolder(OpenDialog1);
  if (!OpenDialog1->Execute()) return;
  OpenGridFile(Sender, OpenDialog1->FileName);
}

bool TForm3::OpenGridFile(QObject* Sender, const QString& name) {
  if (mosalix::game::IsGameFileName(LocalPath(name))) return OpenGameFile(Sender, name);
  // The file is read and checked in full before the grid is cleared, so a
  // file that cannot be used leaves the grid as it was. Regular files only:
  // a pipe or a device could hold the window for as long as it sends nothing.
  mosalix::gridfile::GridTexts texts{};
  const mosalix::gridfile::LoadResult result =
      mosalix::gridfile::ReadGridFile(LocalPath(name), texts, mosalix::gridfile::FileKinds::RegularOnly);
  if (result.status != mosalix::gridfile::LoadStatus::Complete) {
    ShowError(QString::fromStdString(result.message));
    return false;
  }
  // The file's symbols are the puzzle's givens.
  Record(QStringLiteral("Ouvrir"), [&] {
    init1Click(Sender);
    mosalix::gridfile::FillCells(texts, *this);
    SetPuzzle(texts);
  });
  if (gameCommands_) {
    RememberFile(name);
    gameName_.clear();
  }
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
  if (gameCommands_) StartInLastFolder(SaveDialog1);
  if (!SaveDialog1->Execute()) return;
  const std::string path = mosalix::gridfile::FileNameRule(LocalPath(SaveDialog1->FileName));
  SaveDialog1->FileName = FromLocalPath(path);
  const mosalix::gridfile::StoreResult result = mosalix::gridfile::Store(path, *this);
  if (result.status != mosalix::gridfile::StoreStatus::Complete) {
    ShowError(QString::fromStdString(result.message));
  } else if (gameCommands_) {
    RememberFile(SaveDialog1->FileName);
  }
}

// ---- Print and export ----

namespace {

// The grid as it stands, on one page under its heading: the symbols the
// cells hold, the givens among them rated beside the window under the work
// dialog captioned `title`, which may stop it: nothing then.
std::optional<mosalix::booklet::Booklet> GridBooklet(TForm3& form, const QString& title) {
  mosalix::booklet::Entry entry;
  for (int n = 1; n <= mosalix::kCellCount; ++n) {
    entry.grid.symbols[CellIndexOf(n)] = form.ReadCellText(n);
    entry.grid.given[CellIndexOf(n)] = form.CellIsGiven(n);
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
      ShowError(QStringLiteral("Impossible de dessiner la page du PDF."));
      return;
    }
    const mosalix::gridfile::StoreResult result = mosalix::gridfile::StoreBytes(LocalPath(printer.outputFileName()), pdf);
    if (result.status != mosalix::gridfile::StoreStatus::Complete)
      ShowError(QString::fromStdString(result.message));
    return;
  }
  if (!mosalix::print::PaintBooklet(*booklet, printer)) {
    ShowError(QStringLiteral("Impossible d'imprimer la grille : l'imprimante n'a pas pu être préparée."));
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
    ShowError(QStringLiteral("Impossible de dessiner la page du PDF."));
    return;
  }
  const mosalix::gridfile::StoreResult result = mosalix::gridfile::StoreBytes(path, pdf);
  if (result.status != mosalix::gridfile::StoreStatus::Complete)
    ShowError(QString::fromStdString(result.message));
}

// ---- The game: its file, the autosave, the clipboard, notes ----

mosalix::game::GameState TForm3::GameStateNow() const {
  mosalix::game::GameState state = game_->State();
  const QRgb window = qtlayer::WindowBackground().rgb();
  for (int n = 1; n <= mosalix::kCellCount; ++n) {
    const QRgb background = cells_[n]->Background().rgb();
    const QRgb symbol = cells_[n]->SymbolColour().rgb();
    state.background[n - 1] = background == window ? mosalix::game::kDefaultColour : (background & 0xFFFFFFu);
    state.symbol[n - 1] = symbol == qRgb(0, 0, 0) ? mosalix::game::kDefaultColour : (symbol & 0xFFFFFFu);
  }
  return state;
}

void TForm3::PaintFromState(const mosalix::game::GameState& state) {
  for (int n = 1; n <= mosalix::kCellCount; ++n) {
    const mosalix::Rgb background = state.background[n - 1], symbol = state.symbol[n - 1];
    cells_[n]->SetBackground(background == mosalix::game::kDefaultColour ? qtlayer::WindowBackground()
                                                                          : QColor::fromRgb(0xFF000000u | background));
    cells_[n]->SetSymbolColour(symbol == mosalix::game::kDefaultColour ? QColor(0, 0, 0)
                                                                       : QColor::fromRgb(0xFF000000u | symbol));
  }
}

bool TForm3::OpenGameFile(QObject* Sender, const QString& name) {
  std::string error;
  const std::optional<mosalix::game::GameFileRead> read = mosalix::game::LoadGameFile(LocalPath(name), error, mosalix::gridfile::FileKinds::RegularOnly);
  if (!read) {
    ShowError(QString::fromStdString(error));
    return false;
  }
  Record(QStringLiteral("Ouvrir"), [&] {
    init1Click(Sender);
    game_->Restore(read->state);
    PaintFromState(read->state);
  });
  if (isVisible() && !isMinimized()) game_->Resume();
  // Ctrl+S saves it where it came from.
  gameName_ = name;
  if (SaveDialog3) SaveDialog3->FileName = name;
  if (gameCommands_) RememberFile(name);
  if (!read->leftOut.empty()) {
    QString text = QStringLiteral("La grille de %1 est ouverte, mais une partie du fichier a été laissée de côté :")
                       .arg(QFileInfo(name).fileName());
    for (const std::string& part : read->leftOut) text += QStringLiteral("\n– ") + QString::fromStdString(part);
    ShowMessage(text);
  }
  return true;
}

bool TForm3::SaveGameTo(const QString& chosen) {
  const std::string path = mosalix::game::GameFileName(LocalPath(chosen));
  const QString name = FromLocalPath(path);
  std::string error;
  if (!mosalix::game::SaveGameFile(path, GameStateNow(), error)) {
    ShowError(QString::fromStdString(error));
    return false;
  }
  gameName_ = name;
  SaveDialog3->FileName = name;
  RememberFile(name);
  ShowStatus(QStringLiteral("Partie enregistrée dans %1.").arg(QFileInfo(name).fileName()));
  return true;
}

void TForm3::EnregistrerPartie1Click(QObject*) {
  SaveDialog3->Filter = QString::fromUtf8(kGameFileFilter);
  if (SaveDialog3->FileName.isEmpty() && !gameName_.isEmpty()) SaveDialog3->FileName = gameName_;
  StartInLastFolder(SaveDialog3);
  if (!SaveDialog3->Execute()) return;
  SaveGameTo(SaveDialog3->FileName);
}

QString TForm3::AutosavePath() {
  // As the XDG base directories say: a relative value is to be ignored.
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  if (state.isEmpty() || QDir::isRelativePath(state)) state = QDir::homePath() + QStringLiteral("/.local/state");
  return state + QStringLiteral("/mosalix/derniere-partie.sdkp");
}

namespace {

// Writes `state` as the game in progress: its folder made first.
// With `keepPrevious`, the game the file held before is copied beside it first
// as avant-derniere-partie.sdkp.
bool WriteAutosave(const QString& name, const mosalix::game::GameState& state, bool keepPrevious,
                   std::string& error) {
  const QString folder = QFileInfo(name).absolutePath();
  QDir().mkpath(folder);
  if (keepPrevious && QFileInfo::exists(name)) {
    const QString previous = folder + QStringLiteral("/avant-derniere-partie.sdkp");
    QFile::remove(previous);
    QFile::copy(name, previous);
  }
  return mosalix::game::SaveGameFile(LocalPath(name), state, error);
}

}  // namespace

void TForm3::ScheduleAutosave() {
  if (!gameCommands_) return;
  if (!sessionChanged_) {
    // The first change of a session that did not take the last game back:
    // that game stays within reach, beside the new one (copied by the first
    // save, off the key's way).
    sessionChanged_ = true;
    keepPrevious_ = true;
  }
  autosaveTimer_->start();
}

bool TForm3::AutosaveNow() {
  QString error;
  if (KeepGame(error)) return true;
  ShowError(error);
  return false;
}

bool TForm3::SaveAtEnd(QString& error) {
  game_->Pause();
  return KeepGame(error);
}

bool TForm3::KeepGame(QString& error) {
  if (!gameCommands_ || !sessionChanged_) return true;
  autosaveTimer_->stop();
  autosavePool_->waitForDone();
  std::string why;
  if (WriteAutosave(AutosavePath(), GameStateNow(), std::exchange(keepPrevious_, false), why)) return true;
  error = QStringLiteral("La partie en cours n'a pas pu être gardée. %1").arg(QString::fromStdString(why));
  return false;
}

void TForm3::StopForEnd() {
  mosalix::StopRequested = true;
  if (WorkDialog1 != nullptr && WorkDialog1->Running()) WorkDialog1->Cancel();
  QCoreApplication::exit(0);
}

int TForm3::AutosavesDone() const { return autosaves_ ? autosaves_->load() : 0; }

void TForm3::SetAutosaveDelay(int ms) {
  if (autosaveTimer_) autosaveTimer_->setInterval(ms);
}

void TForm3::WaitForAutosave() {
  if (autosavePool_) autosavePool_->waitForDone();
}

void TForm3::Reprendre1Click(QObject* Sender) {
  const QString path = AutosavePath();
  const QString previous = QFileInfo(path).absolutePath() + QStringLiteral("/avant-derniere-partie.sdkp");
  if (sessionChanged_) {
    // This session's game is the last one now; the one before it is taken
    // back, and this one kept in its place, so that the two swap.
    if (!AutosaveNow()) return;
    if (!QFileInfo::exists(previous)) {
      ShowMessage(QStringLiteral("Aucune autre partie à reprendre : la partie en cours est la dernière."));
      return;
    }
    const QString swap = path + QStringLiteral(".echange");
    QFile::remove(swap);
    if (!QFile::rename(path, swap) || !QFile::rename(previous, path) || !QFile::rename(swap, previous)) {
      ShowError(QStringLiteral("Impossible de reprendre la partie d'avant dans %1.").arg(path));
      return;
    }
  } else if (!QFileInfo::exists(path)) {
    ShowMessage(QStringLiteral("Aucune partie à reprendre : %1 n'existe pas.").arg(path));
    return;
  }
  // Taken back, it is this session's game: its first change copies nothing.
  const bool changed = std::exchange(sessionChanged_, true);
  if (!OpenGameFile(Sender, path)) {
    sessionChanged_ = changed;
    return;
  }
  // The game goes on where it was: not under the name of the autosave.
  gameName_.clear();
  if (SaveDialog3) SaveDialog3->FileName.clear();
  ShowStatus(QStringLiteral("Partie reprise, %1 de jeu.").arg(QString::fromStdString(
                 mosalix::game::Game::ElapsedText(game_->ElapsedMs()))));
}

void TForm3::ResumeAtStart() {
  Reprendre1Click(nullptr);
  // The history begins with the game the program started on.
  History1->clear();
}

void TForm3::RememberFile(const QString& name) {
  const QString full = QFileInfo(name).absoluteFilePath();
  QSettings settings = Settings();
  QStringList recent = settings.value(QString::fromLatin1(kRecentKey)).toStringList();
  recent.removeAll(full);
  recent.prepend(full);
  while (recent.size() > kRecentFiles) recent.removeLast();
  settings.setValue(QString::fromLatin1(kRecentKey), recent);
  settings.setValue(QString::fromLatin1(kFolderKey), QFileInfo(full).absolutePath());
}

void TForm3::StartInLastFolder(qtlayer::FileDialog* dialog) {
  dialog->Directory = Settings().value(QString::fromLatin1(kFolderKey)).toString();
}

void TForm3::FillRecentMenu() {
  Recents1->clear();
  const QStringList recent = Settings().value(QString::fromLatin1(kRecentKey)).toStringList();
  int number = 0;
  for (const QString& name : recent) {
    ++number;
    QAction* item = Recents1->addAction(QStringLiteral("&%1 %2").arg(number).arg(QFileInfo(name).fileName()));
    item->setObjectName(QStringLiteral("Recent%1").arg(number));
    item->setToolTip(name);
    item->setData(name);
    connect(item, &QAction::triggered, this, [this, item, name] {
      qtlayer::Guard([this, item, name] {
        Trace("Recents1Click", item);
        OpenGridFile(item, name);
      });
    });
  }
  if (recent.isEmpty()) Recents1->addAction(QStringLiteral("(aucun)"))->setEnabled(false);
}

void TForm3::Copier1Click(QObject*) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(mosalix::game::GridText(CellTextsNow())));
  ShowStatus(QStringLiteral("Grille copiée : 36 lignes de 36 caractères, un point pour une case vide."));
}

void TForm3::Coller1Click(QObject* Sender) {
  std::string error;
  const std::optional<mosalix::Cells> cells =
      mosalix::game::ParseGridText(QGuiApplication::clipboard()->text().toStdString(), error);
  if (!cells) {
    ShowError(QStringLiteral("Impossible de coller la grille. %1").arg(QString::fromStdString(error)));
    return;
  }
  // As "Ouvrir" on a grid file holding it: its symbols are the givens.
  Record(QStringLiteral("Coller la grille"), [&] {
    init1Click(Sender);
    for (int n = 1; n <= mosalix::kCellCount; ++n)
      if ((*cells)[n - 1] != '\0') WriteCellText(n, (*cells)[n - 1]);
    SetPuzzle(*cells);
  });
  gameName_.clear();
  ShowStatus(QStringLiteral("Grille collée."));
}

void TForm3::Notes1Click(QObject*) {
  ShowStatus(Notes1->isChecked()
                 ? QStringLiteral("Mode notes : un symbole tapé s'ajoute aux notes de la case ou s'en retire (Inser pour "
                                  "en sortir).")
                 : QStringLiteral("Fin du mode notes : un symbole tapé va dans la case."));
}

void TForm3::NotesVoisines1Click(QObject*) {
  game_->clearPeerNotes = NotesVoisines1->isChecked();
  Settings().setValue(QString::fromLatin1(kPeerNotesKey), game_->clearPeerNotes);
}

// ---- The game's commands and keys ----

bool TForm3::GameKey(qtlayer::CellEdit* cell, QChar key) {
  const QKeyEvent* event = cell->TypingKey();
  if (!gameCommands_ || !event || key.unicode() >= 0x20 || !(event->modifiers() & Qt::ControlModifier)) return false;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  QAction* item = nullptr;
  switch (event->key()) {
    case Qt::Key_S: if (!shift) return SaveKey(), true; break;
    case Qt::Key_O: if (!shift) item = Ouvrir1; break;
    case Qt::Key_C: if (shift) item = Copier1; break;
    case Qt::Key_V: if (shift) item = Coller1; break;
    default: break;
  }
  if (!item) return false;
  item->trigger();
  return true;
}

void TForm3::SaveKey() {
  // Once the game has a name, Ctrl+S saves it there without a dialog.
  if (gameName_.isEmpty()) return EnregistrerPartie1->trigger();
  qtlayer::Guard([this] {
    Trace("EnregistrerPartie1Click", EnregistrerPartie1);
    SaveGameTo(gameName_);
  });
}

void TForm3::AddGameCommands() {
  if (gameCommands_) return;
  gameCommands_ = true;
  SaveDialog3 = new qtlayer::FileDialog(qtlayer::FileDialog::Save, this, prompter_);
  // After the window's own items, which keep their places and captions.
  EnregistrerPartie1 = AddItem(fichier1, "EnregistrerPartie1", "Enregistrer la &partie…\tCtrl+S",
                               &TForm3::EnregistrerPartie1Click, "EnregistrerPartie1Click");
  Reprendre1 = AddItem(fichier1, "Reprendre1", "&Reprendre la dernière partie", &TForm3::Reprendre1Click,
                       "Reprendre1Click");
  Recents1 = fichier1->addMenu(QStringLiteral("Fichiers ré&cents"));
  Recents1->setObjectName(QStringLiteral("Recents1"));
  connect(Recents1, &QMenu::aboutToShow, this, [this] { FillRecentMenu(); });
  FillRecentMenu();
  Copier1 = AddItem(Grille1, "Copier1", "&Copier la grille\tCtrl+Maj+C", &TForm3::Copier1Click, "Copier1Click");
  Coller1 = AddItem(Grille1, "Coller1", "C&oller la grille\tCtrl+Maj+V", &TForm3::Coller1Click, "Coller1Click");
  Notes1 = AddItem(Grille1, "Notes1", "&Notes\tInser", &TForm3::Notes1Click, "Notes1Click");
  Notes1->setCheckable(true);
  NotesVoisines1 = AddItem(Grille1, "NotesVoisines1", "Notes &retirées des voisines d'un symbole placé",
                           &TForm3::NotesVoisines1Click, "NotesVoisines1Click");
  NotesVoisines1->setCheckable(true);
  game_->clearPeerNotes = Settings().value(QString::fromLatin1(kPeerNotesKey), true).toBool();
  NotesVoisines1->setChecked(game_->clearPeerNotes);

  // The keys, as the history's: the cells' key handler serves those that
  // type a control character while a cell has the focus, these otherwise.
  const auto key = [this](QKeySequence sequence, std::function<void()> run) {
    auto* shortcut = new QShortcut(sequence, this);
    connect(shortcut, &QShortcut::activated, this, std::move(run));
    gameKeys_.push_back(shortcut);
  };
  key(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { SaveKey(); });
  key(QKeySequence(Qt::CTRL | Qt::Key_O), [this] { Ouvrir1->trigger(); });
  key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), [this] { Copier1->trigger(); });
  key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), [this] { Coller1->trigger(); });
  key(QKeySequence(Qt::Key_Insert), [this] { Notes1->trigger(); });

  // The autosave: a moment after the last change, on a thread of its own.
  autosaves_ = std::make_shared<std::atomic<int>>(0);
  autosavePool_ = new QThreadPool(this);
  autosavePool_->setMaxThreadCount(1);
  autosaveTimer_ = new QTimer(this);
  autosaveTimer_->setSingleShot(true);
  autosaveTimer_->setInterval(kAutosaveDelayMs);
  connect(autosaveTimer_, &QTimer::timeout, this, [this] {
    mosalix::game::GameState state = GameStateNow();
    const QString path = AutosavePath();
    std::shared_ptr<std::atomic<int>> done = autosaves_;
    QPointer<TForm3> self(this);
    const bool keepPrevious = std::exchange(keepPrevious_, false);
    autosavePool_->start([state = std::move(state), path, keepPrevious, done, self] {
      std::string error;
      const bool saved = WriteAutosave(path, state, keepPrevious, error);
      ++*done;
      if (!saved)
        QMetaObject::invokeMethod(qApp, [self, error] {
          if (self) self->ShowStatus(QStringLiteral("La partie en cours n'a pas pu être gardée. %1")
                                         .arg(QString::fromStdString(error)));
        });
    });
  });
  connect(History1, &QUndoStack::indexChanged, this, [this] { ScheduleAutosave(); });
}
