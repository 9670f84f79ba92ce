// The "Grille" commands on the real window, driven as a user drives them:
// menu items triggered, keys typed into the cells, the new-puzzle dialog,
// the file dialogs and the progress dialog answered by the window's scripted
// prompter; what the window shows is read from its cells' marks and its panel,
// what it saves is checked with sdk36.
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "Application.h"
#include "CellEdit.h"
#include "Dialogs.h"
#include "HintPanel.h"
#include "MessageBoxes.h"
#include "NewPuzzleDialog.h"
#include "PrintDialog.h"
#include "System.h"
#include "Unit3.h"
#include "WorkDialog.h"
#include "free_tables.h"
#include "gridfile.h"
#include "hint.h"
#include "json.h"
#include "search.h"
#include "solver.h"
#include "symbols.h"
#include "scripted_prompter.h"

// What the windows of these tests ask through their boxes and dialogs.
ScriptedPrompter prompts;

using qtlayer::CellEdit;
namespace puzzle = mosalix::puzzle;

namespace {

// What a cell shows and what a run or "Couleur" changes of it.
struct Look {
  QString text;
  QRgb background, symbol;
  bool operator==(const Look& o) const { return text == o.text && background == o.background && symbol == o.symbol; }
};
std::vector<Look> LookOf(const TForm3& form) {
  std::vector<Look> look;
  for (int n = 1; n <= mosalix::kCellCount; ++n) {
    const CellEdit* cell = form.Cell(n);
    look.push_back({cell->text(), cell->Background().rgb(), cell->SymbolColour().rgb()});
  }
  return look;
}

// The grid of a .sdk file's bytes (CR LF or LF), '\0' for a space.
puzzle::Cells GridOf(const QByteArray& bytes) {
  puzzle::Cells cells{};
  const QList<QByteArray> lines = bytes.split('\n');
  for (int r = 0; r < 36 && r < lines.size(); ++r)
    for (int c = 0; c < 36 && c < lines[r].size(); ++c) {
      const char ch = lines[r][c];
      cells[mosalix::CellNumber(r, c) - 1] = ch == ' ' || ch == '\r' ? '\0' : ch;
    }
  return cells;
}

QByteArray FileBytes(const puzzle::Cells& cells) {
  QByteArray bytes;
  for (int r = 0; r < 36; ++r) {
    for (int c = 0; c < 36; ++c) {
      const char ch = cells[mosalix::CellNumber(r, c) - 1];
      bytes += ch == '\0' ? ' ' : ch;
    }
    bytes += "\r\n";
  }
  return bytes;
}

struct Run {
  int exit = -1;
  QByteArray out;
};
Run Sdk36(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral(SDK36_PATH), arguments);
  process.closeWriteChannel();
  if (!process.waitForFinished(120000)) return {};
  return {process.exitCode(), process.readAllStandardOutput()};
}

// A grid file's cells.
puzzle::Cells GridFile(const char* path) {
  mosalix::gridfile::GridTexts texts{};
  if (mosalix::gridfile::ReadGridFile(path, texts).status != mosalix::gridfile::LoadStatus::Complete) qFatal("the test's grid file is missing");
  return texts;
}

puzzle::Cells SolutionOf(const puzzle::Cells& givens) {
  const mosalix::search::Outcome outcome = mosalix::search::CountSolutions(givens);
  if (outcome.verdict != mosalix::search::Verdict::One) qFatal("the test's grid has no single solution");
  return outcome.solution;
}

}  // namespace

class GridCommandsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TForm3> form;
  QTemporaryDir dir;
  QList<QString> fileAnswers;             // names given to the file dialogs, in turn
  struct PuzzleAnswer {
    puzzle::Level level;
    std::uint64_t seed;
    bool minimal = false;
  };
  std::optional<PuzzleAnswer> puzzleAnswer;
  std::function<void(qtlayer::WorkDialog&)> duringWork;  // called while the window's long work runs
  QStringList errors;
  int beeps0 = 0;

  int Beeps() const { return qtlayer::BeepCount() - beeps0; }
  QString Path(const QString& name) const { return dir.filePath(name); }

  // "Enregistrer" under `name`; the file's bytes.
  QByteArray Save(const QString& name) {
    fileAnswers << Path(name);
    form->Enregistrer1->trigger();
    QFile file(Path(name + ".sdk"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  void Open(const QString& path) {
    fileAnswers << path;
    form->Ouvrir1->trigger();
  }
  void OpenGrid(const puzzle::Cells& cells, const QString& name) {
    QFile file(Path(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(FileBytes(cells));
    file.close();
    Open(Path(name));
  }
  void NewPuzzle(puzzle::Level level, std::uint64_t seed, bool minimal = false) {
    puzzleAnswer = PuzzleAnswer{level, seed, minimal};
    form->Nouvelle1->trigger();
  }
  void Key(int n, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    CellEdit* cell = form->Cell(n);
    if (QApplication::focusWidget() != cell) cell->setFocus(Qt::TabFocusReason);
    QTest::keyClick(cell, key, modifiers);
  }
  // Types `symbol` into cell n, its content selected first.
  void Type(int n, char symbol) {
    CellEdit* cell = form->Cell(n);
    cell->setFocus(Qt::TabFocusReason);
    cell->selectAll();
    QTest::keyClicks(cell, QString(QChar::fromLatin1(symbol)));
  }
  // The cells framed in `colour`.
  std::set<int> Framed(QRgb colour) const {
    std::set<int> cells;
    for (int n = 1; n <= mosalix::kCellCount; ++n)
      if (form->Cell(n)->Marks().frame == colour) cells.insert(n);
    return cells;
  }
  QString Panel() const {
    return form->HintPanel1 && form->HintPanel1->isVisible() ? form->HintPanel1->text() : QString();
  }
  // Cell n's candidates, as its tooltip lists them.
  std::string Candidates(int n) {
    mosalix::BuildFreeTables(*form);
    const int r = mosalix::RowOf(n), c = mosalix::ColumnOf(n);
    return mosalix::CommonFree(mosalix::RowFree[r], mosalix::ColFree[c], mosalix::BoxFree[mosalix::BoxOf(r, c)]);
  }
  // The first empty cell that can take a symbol other than its solution's,
  // and that symbol.
  std::pair<int, char> WrongButAllowed(const puzzle::Cells& solution) {
    for (int n = 1; n <= mosalix::kCellCount; ++n) {
      if (form->ReadCellText(n) != '\0') continue;
      for (char s : Candidates(n))
        if (s != solution[n - 1]) return {n, s};
    }
    return {0, '\0'};
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir.isValid());
    prompts.message = [this](const QString& text, bool) { errors << text; };
    prompts.file = [this](qtlayer::FileDialog& dialog) {
      if (fileAnswers.isEmpty()) return false;
      dialog.FileName = fileAnswers.takeFirst();
      return true;
    };
    prompts.newPuzzle = [this](NewPuzzleDialog& dialog) {
      if (!puzzleAnswer) return false;
      dialog.Level = puzzleAnswer->level;
      dialog.Minimal = puzzleAnswer->minimal;
      dialog.Seed = puzzleAnswer->seed;
      puzzleAnswer.reset();
      return true;
    };
    prompts.working = [this](qtlayer::WorkDialog& dialog) {
      if (duringWork) duringWork(dialog);
    };
  }

  void init() {
    form = std::make_unique<TForm3>();
    form->SetPrompter(&prompts);
    form->pauseMs = 0;
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    fileAnswers.clear();
    puzzleAnswer.reset();
    duringWork = nullptr;
    errors.clear();
    beeps0 = qtlayer::BeepCount();
    mosalix::StopRequested = false;
  }

  void cleanup() {
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    QVERIFY(fileAnswers.isEmpty());
    form.reset();
  }

  // ------------------------------------------------------------ print, export

  // The rating of the printed or exported page runs beside the window under
  // the work dialog, which stops it: then nothing is printed or written.
  void printAndExportRateUnderTheWorkDialog() {
    Open(QStringLiteral(MOSALIX_TEST_GRID_DIR "/bench36/open-1.sdk"));  // rated for seconds
    QTemporaryDir folder;
    const QString printed = folder.filePath(QStringLiteral("printed.pdf"));
    prompts.print = [&printed](QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(printed);
      return true;
    };
    for (QAction* command : {form->Imprimer1, form->ExporterPDF1}) {
      if (command == form->ExporterPDF1) fileAnswers << folder.filePath(QStringLiteral("exported.pdf"));
      bool stopped = false;
      duringWork = [&stopped](qtlayer::WorkDialog& dialog) {
        if (dialog.Shown() && !stopped) {
          stopped = true;
          dialog.Cancel();
        }
      };
      command->trigger();
      QVERIFY2(stopped, qPrintable(command->text()));
    }
    prompts.print = nullptr;
    QVERIFY(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
  }

  // ------------------------------------------------------------ new puzzle

  void newPuzzleOfEachLevel_data() {
    QTest::addColumn<int>("level");
    for (int level = 1; level <= puzzle::kLevelCount; ++level)
      QTest::newRow(puzzle::LevelName(static_cast<puzzle::Level>(level))) << level;
  }
  void newPuzzleOfEachLevel() {
    QFETCH(int, level);
    const auto asked = static_cast<puzzle::Level>(level);
    const QString name = QString::fromUtf8(puzzle::LevelName(asked));
    NewPuzzle(asked, 20260 + level);
    // The seed shown makes the same puzzle again with sdk36.
    const QString remake = QStringLiteral("sdk36 generate --level %1 --seed %2").arg(name).arg(20260 + level);
    QVERIFY2(Panel().contains(remake), qPrintable(Panel()));
    const QByteArray saved = Save(QStringLiteral("new-") + QString::number(level));
    const Run again = Sdk36({"generate", "--level", name, "--seed", QString::number(20260 + level)});
    QCOMPARE(again.exit, 0);
    QVERIFY(GridOf(again.out) == GridOf(saved));
    // Rated so once saved.
    const QString file = Path(QStringLiteral("new-%1.sdk").arg(level));
    const Run rated = Sdk36({"rate", "--json", file});
    QCOMPARE(rated.exit, 0);
    proctest::Json json;
    QVERIFY(proctest::JsonReader(rated.out.toStdString()).Read(json));
    QCOMPARE(QString::fromStdString(json["verdict"].string), QStringLiteral("one"));
    QCOMPARE(QString::fromStdString(json["level"].string), name);
    // The grid is the puzzle's: every symbol a given, underlined, nothing
    // else of the cells changed (as "init" then "Ouvrir").
    for (int n = 1; n <= mosalix::kCellCount; ++n) {
      const bool filled = form->ReadCellText(n) != '\0';
      QCOMPARE(form->CellIsGiven(n), filled);
      QCOMPARE(form->Cell(n)->Marks().underline, filled);
      QCOMPARE(form->Cell(n)->Background(), qtlayer::WindowBackground());
      QCOMPARE(form->Cell(n)->SymbolColour(), QColor(0, 0, 0));
    }

    // Its hint is the one sdk36 gives for the saved file: the cells of the
    // step framed by their role, the other cells of the units it names
    // lightly, the sentence in the panel, no box.
    form->Indice1->trigger();
    QVERIFY(form->Shown() && form->Shown()->step);
    const Run hint = Sdk36({"hint", "--json", file});
    QCOMPARE(hint.exit, 0);
    proctest::Json step;
    QVERIFY(proctest::JsonReader(hint.out.toStdString()).Read(step));
    QCOMPARE(Panel(), QString::fromStdString(step["step"]["sentence"].string));
    std::map<std::string, std::set<int>> roles;
    for (const proctest::Json& c : step["step"]["cells"].array)
      roles[c["role"].string].insert(mosalix::CellNumber(int(c["row"].number) - 1, int(c["column"].number) - 1));
    QCOMPARE(Framed(TForm3::kPatternFrame), roles["pattern"]);
    QCOMPARE(Framed(TForm3::kTargetFrame), roles["target"]);
    QCOMPARE(Framed(TForm3::kPlacementFrame), roles["placement"]);
    std::set<int> unitCells;
    for (const proctest::Json& u : step["step"]["units"].array) {
      const int i = int(u["index"].number) - 1;
      for (int k = 0; k < 36; ++k) {
        if (u["kind"].string == "row") unitCells.insert(mosalix::CellNumber(i, k));
        if (u["kind"].string == "column") unitCells.insert(mosalix::CellNumber(k, i));
        if (u["kind"].string == "box") unitCells.insert(mosalix::NumberAtBoxPosition(i, k));
      }
    }
    for (const auto& [role, cells] : roles)
      for (int n : cells) unitCells.erase(n);
    QCOMPARE(Framed(TForm3::kUnitFrame), unitCells);
    QVERIFY(form->Appliquer1->isEnabled());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
  }

  void hintsFillAFacilePuzzle() {
    NewPuzzle(puzzle::Level::Facile, 4242);
    const puzzle::Cells solution = SolutionOf(form->Givens());
    int steps = 0;
    for (;;) {
      form->Indice1->trigger();  // shows the step
      QVERIFY(form->Shown());
      if (!form->Shown()->step) break;
      QVERIFY2(puzzle::StepOf(form->Shown()->step->technique) == 1, qPrintable(Panel()));
      form->Indice1->trigger();  // the second request applies it
      QVERIFY(!form->Shown());
      QCOMPARE(Panel(), QString());
      QVERIFY(++steps <= mosalix::kCellCount);
    }
    QCOMPARE(Panel(), QStringLiteral("La grille est résolue."));
    QVERIFY(form->CellTextsNow() == solution);
    QVERIFY(GridOf(Save("facile-solved")) == solution);
    // Each applied hint is one step of the history.
    QCOMPARE(form->History1->count(), 1 + steps);
  }

  // The real dialog: a seed past 2^64 - 1 cannot make a puzzle again, so it
  // is not taken for a random one; the largest seed is.
  void aSeedTooLargeIsNotAsked() {
    const auto hook = prompts.newPuzzle;
    prompts.newPuzzle = nullptr;
    QStringList enabled;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog);
      auto* seed = dialog->findChild<QLineEdit*>(QStringLiteral("seed"));
      QPushButton* create = nullptr;
      for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Créer")) create = b;
      QVERIFY(seed && create);
      for (const char* text : {"18446744073709551615", "18446744073709551616", "99999999999999999999", "", "7"}) {
        seed->setText(QString::fromLatin1(text));
        if (create->isEnabled()) enabled << QString::fromLatin1(text);
      }
      seed->setText(QStringLiteral("18446744073709551616"));
      QTest::keyClick(seed, Qt::Key_Return);  // the default button, disabled: nothing happens
      QVERIFY(dialog->isVisible());
      dialog->reject();
    });
    NewPuzzleDialog dialog(form.get());
    const bool asked = dialog.Execute();
    prompts.newPuzzle = hook;
    QVERIFY(!asked);
    QCOMPARE(enabled, (QStringList{"18446744073709551615", "", "7"}));
  }

  // The real dialog: a pattern symmetric by a half turn, asked in its list;
  // the puzzle is the one sdk36 makes with the command shown, and the choice
  // stays for the next puzzle.
  void aSymmetricPuzzleFromTheDialog() {
    const auto hook = prompts.newPuzzle;
    prompts.newPuzzle = nullptr;
    QString listed;
    const auto answer = [&](int pick) {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog);
      auto* symmetry = dialog->findChild<QComboBox*>(QStringLiteral("symmetry"));
      auto* seed = dialog->findChild<QLineEdit*>(QStringLiteral("seed"));
      QVERIFY(symmetry && seed);
      listed = symmetry->currentText();
      if (pick >= 0) symmetry->setCurrentIndex(pick);
      seed->setText(QStringLiteral("77"));
      QTest::keyClick(seed, Qt::Key_Return);
    };
    QTimer::singleShot(0, [&] { answer(1); });
    form->Nouvelle1->trigger();
    QCOMPARE(listed, QStringLiteral("aucune"));
    const QString remake = QStringLiteral("sdk36 generate --level facile --seed 77 --symmetry rotation");
    QVERIFY2(Panel().contains(remake), qPrintable(Panel()));
    QVERIFY2(Panel().contains(QStringLiteral("symétrique par demi-tour")), qPrintable(Panel()));
    const puzzle::Cells givens = form->Givens();
    for (int cell = 0; cell < mosalix::kCellCount; ++cell)
      QCOMPARE(givens[cell] != '\0', givens[mosalix::kCellCount - 1 - cell] != '\0');
    const Run again = Sdk36({"generate", "--level", "facile", "--seed", "77", "--symmetry", "rotation"});
    QCOMPARE(again.exit, 0);
    QVERIFY(GridOf(again.out) == givens);
    // Asked again: the list shows the last choice.
    QTimer::singleShot(0, [&] {
      answer(-1);
    });
    form->Nouvelle1->trigger();
    prompts.newPuzzle = hook;
    QCOMPARE(listed, QStringLiteral("demi-tour : le dessin des données ne change pas"));
  }

  void cancellingAMinimalExtremePuzzleLeavesTheGrid() {
    Type(2, '7');
    form->PaintCell(3, 0x00FFFF);
    const auto before = LookOf(*form);
    const int steps = form->History1->count();
    bool shown = false;
    duringWork = [&](qtlayer::WorkDialog& dialog) {
      shown = shown || dialog.Shown();
      if (dialog.Elapsed() > 1.0) dialog.Cancel();
    };
    QElapsedTimer clock;
    clock.start();
    NewPuzzle(puzzle::Level::Extreme, 99, true);
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(shown);  // the dialog was there to cancel it
    QVERIFY(LookOf(*form) == before);
    QCOMPARE(form->History1->count(), steps);
    QVERIFY(!form->Shown());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // The keyboard is back where it was: the window's shortcuts work again.
    QCOMPARE(QApplication::activeWindow(), form.get());
    QCOMPARE(QApplication::focusWidget(), form->Cell(2));
    QTest::keyClick(form->Cell(2), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form->ReadCellText(2), '\0');
  }

  // Where steps 1 to 4 are stuck, "Indice" finds a forcing chain beside the
  // window: its sentence in the panel, its cells numbered in the order of the
  // reasoning (the assumption 1), the contradiction framed in red; a second
  // "Indice" applies it.
  void hintAtAStallIsAForcingChain() {
    const puzzle::Cells givens = GridFile(MOSALIX_TEST_GRID_DIR "/../puzzle/grids/extreme-1.sdk");
    puzzle::ExplainOptions noChains;
    noChains.chains = false;
    const puzzle::Explanation stalled = puzzle::Explain(givens, noChains);
    QVERIFY(stalled.left > 0);
    OpenGrid(stalled.reached, QStringLiteral("stall.sdk"));
    for (int i = 0; i < 400; ++i) {
      form->Indice1->trigger();
      QVERIFY(form->Shown() && form->Shown()->step);
      if (puzzle::StepOf(form->Shown()->step->technique) == 5) break;
      form->Indice1->trigger();
    }
    const puzzle::Step step = *form->Shown()->step;
    QVERIFY2(puzzle::StepOf(step.technique) == 5 && step.technique != puzzle::Technique::Search, qPrintable(Panel()));
    QCOMPARE(Panel(), QString::fromStdString(step.sentence));
    int last = 0;
    std::set<int> seen;
    for (const puzzle::ChainNode& node : step.chain) {
      const int n = mosalix::CellNumberOf(node.cell);
      const int place = form->Cell(n)->Marks().order;
      QVERIFY(place > 0);
      if (seen.insert(n).second) {
        QCOMPARE(place, last + 1);
        last = place;
      }
      const puzzle::StepCell* c = step.Find(node.cell);
      if (node.role == puzzle::ChainRole::Contradiction && c->Role() == puzzle::CellRole::Pattern)
        QCOMPARE(form->Cell(n)->Marks().frame, TForm3::kWrongFrame);
    }
    QCOMPARE(form->Cell(mosalix::CellNumberOf(step.chain.front().cell))->Marks().order, 1);
    form->Indice1->trigger();
    QVERIFY(!form->Shown());
    for (int n = 1; n <= mosalix::kCellCount; ++n) QCOMPARE(form->Cell(n)->Marks().order, 0);
  }

  // "Vérifier" tells an "extrême" grid's score with its level.
  void verifyGivesTheScoreOfAnExtremeGrid() {
    const puzzle::Cells givens = GridFile(MOSALIX_TEST_GRID_DIR "/../puzzle/grids/extreme-1.sdk");
    OpenGrid(givens, QStringLiteral("extreme.sdk"));
    form->Verifier1->trigger();
    const puzzle::Rating rating = puzzle::Rate(givens, {}, true);
    QVERIFY(rating.score >= 6.0);
    QCOMPARE(Panel(), QStringLiteral("Une seule solution, de niveau extrême, %1.").arg(QString::fromStdString(puzzle::ScoreLabel(rating.score))));
  }

  // ------------------------------------------------------------ verdicts

  void verifyNamesTheVerdict_data() {
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("words");
    QTest::newRow("several: the start grid") << "start" << "Plusieurs solutions : ";
    QTest::newRow("none, without conflicts") << "changed-1" << "Aucune solution : ";
    QTest::newRow("one, with its level") << "moyen" << "Une seule solution, de niveau moyen.";
    QTest::newRow("one, complete and right") << "solved" << "Une seule solution, de niveau facile. La grille est complète et juste.";
  }
  void verifyNamesTheVerdict() {
    QFETCH(QString, grid);
    QFETCH(QString, words);
    if (grid == "changed-1") Open(QStringLiteral(MOSALIX_TEST_GRID_DIR "/bench36/changed-1.sdk"));
    if (grid == "moyen") NewPuzzle(puzzle::Level::Moyen, 5);
    if (grid == "solved") {
      NewPuzzle(puzzle::Level::Facile, 5);
      form->Resoudre1->trigger();
    }
    const auto before = LookOf(*form);
    form->Verifier1->trigger();
    QVERIFY2(Panel().startsWith(words), qPrintable(Panel()));
    QVERIFY(Framed(TForm3::kWrongFrame).empty());
    QVERIFY(LookOf(*form) == before);
  }

  void verifyShowsWrongSymbolsAndConflicts() {
    NewPuzzle(puzzle::Level::Facile, 77);
    const puzzle::Cells solution = SolutionOf(form->Givens());
    const auto [n, wrong] = WrongButAllowed(solution);
    QVERIFY(n != 0);
    Type(n, wrong);
    QCOMPARE(form->ReadCellText(n), wrong);
    const int right = n == 1 ? 2 : 1;  // a given, or typed right
    form->Verifier1->trigger();
    QCOMPARE(Framed(TForm3::kWrongFrame), std::set<int>{n});
    const QString label = QString::fromStdString(puzzle::CellLabel(n - 1));
    QVERIFY2(Panel().contains(QStringLiteral("Un symbole tapé n'est pas celui de la solution : %1.").arg(label)),
             qPrintable(Panel()));
    QVERIFY(form->Cell(right)->Marks().frame != TForm3::kWrongFrame);
    // The next change takes the verdict away.
    Key(n, Qt::Key_Backspace);
    QTRY_VERIFY(Framed(TForm3::kWrongFrame).empty());
    QCOMPARE(Panel(), QString());

    // Conflicts are named and shown.
    puzzle::Cells conflict{};
    conflict[0] = conflict[5] = '4';
    conflict[100] = 'K';
    OpenGrid(conflict, "conflict.sdk");
    form->Verifier1->trigger();
    QCOMPARE(Framed(TForm3::kWrongFrame), (std::set<int>{1, 6}));
    QVERIFY2(Panel().startsWith(QStringLiteral("Aucune solution. Conflit : 4 figure deux fois dans la ligne 1")),
             qPrintable(Panel()));
  }

  // The window asked to close while "Vérifier" searches beside it (before
  // its dialog shows, or under it): it stays up while the search is stopped,
  // and closes once the search has returned, its verdict never shown.
  void closeDuringVerifyStopsTheSearchAndCloses() {
    Open(QStringLiteral(MOSALIX_TEST_GRID_DIR "/bench36/open-1.sdk"));  // searched for seconds
    form->searchSeconds = 30;
    for (const bool shown : {false, true}) {
      bool asked = false, upAfterClose = false;
      duringWork = [&](qtlayer::WorkDialog& dialog) {
        if (!asked && dialog.Shown() == shown) {
          asked = true;
          form->close();
          upAfterClose = form->isVisible();
        }
      };
      form->Verifier1->trigger();
      QVERIFY(asked);
      QVERIFY(upAfterClose);
      QCOMPARE(Panel(), QString());
      QTRY_VERIFY(!form->isVisible());
      form->show();
      QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
  }

  void verifyUndecidedCanBeGivenMoreTime() {
    // A grid whose search lasts a second on fifteen cores and four on two,
    // given a fifth of a second (more than the dialog's first tick).
    Open(QStringLiteral(MOSALIX_TEST_GRID_DIR "/bench36/rand-k50-2.sdk"));
    form->searchSeconds = 0.2;
    form->Verifier1->trigger();
    QVERIFY2(Panel().startsWith(QStringLiteral("Indécis : la recherche s'est arrêtée après")), qPrintable(Panel()));
    // "Prolonger" once, at the dialog's first tick (every 100 ms, up to 5 %
    // early): time enough.
    bool extended = false;
    duringWork = [&](qtlayer::WorkDialog& dialog) {
      if (!extended && dialog.Elapsed() > 0.05) {
        dialog.Extend();
        extended = true;
      }
    };
    form->Verifier1->trigger();
    QVERIFY(extended);
    QVERIFY2(Panel().startsWith(QStringLiteral("Plusieurs solutions : ")), qPrintable(Panel()));
  }

  void solveFillsTheEmptyCellsOrSaysWhy() {
    // Several solutions: nothing filled, the reason told.
    const auto start = LookOf(*form);
    form->Resoudre1->trigger();
    QVERIFY(LookOf(*form) == start);
    QVERIFY2(Panel().startsWith(QStringLiteral("Résolution impossible. Plusieurs solutions")), qPrintable(Panel()));

    NewPuzzle(puzzle::Level::Difficile, 8);
    const puzzle::Cells givens = form->Givens();
    const puzzle::Cells solution = SolutionOf(givens);
    const auto [n, wrong] = WrongButAllowed(solution);
    Type(n, wrong);
    form->PaintCell(n + 1, 0xFFFF00);
    form->Resoudre1->trigger();
    // Every empty cell filled from the solution; the typed symbol stays and
    // is shown wrong; colours stay.
    for (int m = 1; m <= mosalix::kCellCount; ++m) QCOMPARE(form->ReadCellText(m), m == n ? wrong : solution[m - 1]);
    QCOMPARE(Framed(TForm3::kWrongFrame), std::set<int>{n});
    QCOMPARE(form->Cell(n + 1)->Background(), QColor(0xFF, 0xFF, 0x00));
    QVERIFY(form->Givens() == givens);
  }

  // ------------------------------------------------------------ history

  void undoAndRedoEachKindOfChange_data() {
    QTest::addColumn<QString>("kind");
    for (const char* kind : {"typed", "Backspace", "init", "Ouvrir", "Nouvelle grille", "Résoudre",
                             "hint applied", "Solution", "Couleur"})
      QTest::newRow(kind) << kind;
  }
  void undoAndRedoEachKindOfChange() {
    QFETCH(QString, kind);
    // A puzzle, one symbol typed, one cell painted.
    NewPuzzle(puzzle::Level::Facile, 31);
    const puzzle::Cells solution = SolutionOf(form->Givens());
    int empty = 1;
    while (form->ReadCellText(empty) != '\0') ++empty;
    Type(empty, solution[empty - 1]);
    form->PaintCell(empty, 0x00FF00);
    const QByteArray fileA = Save("a");
    const auto lookA = LookOf(*form);
    const int stepsA = form->History1->count();

    if (kind == "typed") {
      int other = empty + 1;
      while (form->ReadCellText(other) != '\0') ++other;
      Type(other, solution[other - 1]);
    } else if (kind == "Backspace") {
      form->Cell(empty)->setFocus(Qt::OtherFocusReason);
      form->Cell(empty)->end(false);  // the caret after the symbol
      Key(empty, Qt::Key_Backspace);
    } else if (kind == "init") {
      form->init1->trigger();
    } else if (kind == "Ouvrir") {
      Open(QStringLiteral(MOSALIX_TEST_GRID_DIR "/small-10.sdk"));
    } else if (kind == "Nouvelle grille") {
      NewPuzzle(puzzle::Level::Moyen, 32);
    } else if (kind == "Résoudre") {
      form->Resoudre1->trigger();
    } else if (kind == "hint applied") {
      form->Indice1->trigger();
      form->Appliquer1->trigger();
    } else if (kind == "Solution") {
      form->Button1->click();
    } else if (kind == "Couleur") {
      form->Cell(empty)->setFocus(Qt::OtherFocusReason);
      prompts.colour = [](qtlayer::ColorDialog& dialog) {
        dialog.Color = QColor(0x12, 0x34, 0x56);
        return true;
      };
      form->Couleur1->trigger();
      prompts.colour = nullptr;
    }
    QCOMPARE(form->History1->count(), stepsA + 1);
    const QByteArray fileB = Save("b");
    const auto lookB = LookOf(*form);
    QVERIFY(!(lookB == lookA));
    QCOMPARE(fileB == fileA, kind == "Couleur");

    // Undo from the menu, redo with Ctrl+Maj+Z in a cell, undo with Ctrl+Z
    // in a cell, redo with Ctrl+Y while the window itself has the focus.
    form->Annuler1->trigger();
    QCOMPARE(Save("undone"), fileA);
    QVERIFY(LookOf(*form) == lookA);
    Key(1000, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Save("redone"), fileB);
    QVERIFY(LookOf(*form) == lookB);
    Key(1000, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(LookOf(*form) == lookA);
    form->Client->setFocus();
    QTest::keyClick(form->Client, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(LookOf(*form) == lookB);
    QCOMPARE(Beeps(), 0);
    // Nothing further to redo: the key beeps and changes nothing.
    Key(1000, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(Beeps(), 1);
    QVERIFY(LookOf(*form) == lookB);
  }

  void aSolutionRunIsOneStepAndHoldsTheCommandsBack() {
    NewPuzzle(puzzle::Level::Facile, 12);
    const auto before = LookOf(*form);
    const int steps = form->History1->count();
    // While the run goes on: the grid's commands wait, Ctrl+Z in a cell
    // beeps; an "init" ends the run and is a step of its own.
    bool checked = false;
    int placements = 0;
    QTimer during;
    during.setInterval(1);
    connect(&during, &QTimer::timeout, [&] {
      if (!form->Running() || checked) return;
      if (++placements < 20) return;
      checked = true;
      QVERIFY(!form->Nouvelle1->isEnabled() && !form->Resoudre1->isEnabled() && !form->Indice1->isEnabled());
      QVERIFY(!form->Annuler1->isEnabled());
      const int beeps = Beeps();
      Key(1, Qt::Key_Z, Qt::ControlModifier);
      QCOMPARE(Beeps(), beeps + 1);
      form->init1->trigger();
    });
    during.start();
    form->Button1->click();
    during.stop();
    QVERIFY(checked);
    QVERIFY(form->Nouvelle1->isEnabled());
    // The part of the run before "init", then "init".
    QCOMPARE(form->History1->count(), steps + 2);
    form->Annuler1->trigger();
    const auto partly = LookOf(*form);
    QVERIFY(!(partly == before));
    form->Annuler1->trigger();
    QVERIFY(LookOf(*form) == before);

    // Left alone, the whole run is one step.
    form->Button1->click();
    QCOMPARE(form->History1->count(), steps + 1);
    form->Annuler1->trigger();
    QVERIFY(LookOf(*form) == before);
  }

  // ------------------------------------------------------------ keyboard

  void arrowsMoveBetweenCells_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("to");
    const int right = Qt::Key_Right, left = Qt::Key_Left, up = Qt::Key_Up, down = Qt::Key_Down;
    QTest::newRow("right, into the next box") << mosalix::CellNumber(0, 5) << QList<int>{right} << mosalix::CellNumber(0, 6);
    QTest::newRow("left, into the box before") << mosalix::CellNumber(3, 6) << QList<int>{left} << mosalix::CellNumber(3, 5);
    QTest::newRow("down, into the box below") << mosalix::CellNumber(5, 9) << QList<int>{down} << mosalix::CellNumber(6, 9);
    QTest::newRow("up, into the box above") << mosalix::CellNumber(12, 0) << QList<int>{up} << mosalix::CellNumber(11, 0);
    QTest::newRow("over filled cells, one key each") << 1 << QList<int>{down, right, right, right} << mosalix::CellNumber(1, 3);
    QTest::newRow("Home") << mosalix::CellNumber(7, 20) << QList<int>{int(Qt::Key_Home)} << mosalix::CellNumber(7, 0);
    QTest::newRow("End") << mosalix::CellNumber(7, 20) << QList<int>{int(Qt::Key_End)} << mosalix::CellNumber(7, 35);
    QTest::newRow("no further than the edge") << 1 << QList<int>{left, up} << 1;
    QTest::newRow("bottom right corner") << mosalix::kCellCount << QList<int>{down, right} << mosalix::kCellCount;
  }
  void arrowsMoveBetweenCells() {
    QFETCH(int, from);
    QFETCH(QList<int>, keys);
    QFETCH(int, to);
    form->Cell(from)->setFocus(Qt::TabFocusReason);
    for (int key : keys) QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->Cell(to)));
    // Entered by the keyboard: its symbol selected, typing replaces it.
    QCOMPARE(form->Cell(to)->selectedText(), form->Cell(to)->text());
    QCOMPARE(Beeps(), 0);
  }

  void aCellEnteredByTheArrowsTakesATypedSymbol() {
    form->Cell(38)->setFocus(Qt::TabFocusReason);  // holds "1"
    QTest::keyClick(form->Cell(38), Qt::Key_Right);
    QTest::keyClick(form->Cell(39), Qt::Key_Left);  // back on "1", selected
    QTest::keyClicks(form->Cell(38), QStringLiteral("z"));
    QCOMPARE(form->Cell(38)->text(), QStringLiteral("Z"));
    // A screen reader hears where the focus went and what the cell holds.
    QAccessibleInterface* cell = QAccessible::queryAccessibleInterface(form->Cell(38));
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("ligne 2, colonne 2"));
    QCOMPARE(cell->text(QAccessible::Value), QStringLiteral("Z"));
    QCOMPARE(QAccessible::queryAccessibleInterface(form->Cell(mosalix::kCellCount))->text(QAccessible::Name),
             QStringLiteral("ligne 36, colonne 36"));
  }

  // ------------------------------------------------------------ marks

  void highlightingASymbol() {
    NewPuzzle(puzzle::Level::Moyen, 61);
    form->PaintCell(2, 0x0000FF);
    const auto before = LookOf(*form);
    // From the context menu of a cell holding "7".
    int seven = 1;
    while (form->ReadCellText(seven) != '7') ++seven;
    form->Cell(seven)->setFocus(Qt::OtherFocusReason);
    emit form->PopupMenu1->aboutToShow();
    QCOMPARE(form->Surligner1->text(), QStringLiteral("Surligner « 7 »"));
    form->Surligner1->trigger();
    QCOMPARE(form->Highlighted(), 7);
    std::set<int> holding, places;
    for (int n = 1; n <= mosalix::kCellCount; ++n) {
      if (form->ReadCellText(n) == '7') holding.insert(n);
      if (form->ReadCellText(n) == '\0' && Candidates(n).find('7') != std::string::npos) places.insert(n);
    }
    QCOMPARE(Framed(TForm3::kHighlightMark), holding);
    std::set<int> dotted;
    for (int n = 1; n <= mosalix::kCellCount; ++n)
      if (form->Cell(n)->Marks().dot == TForm3::kHighlightMark) dotted.insert(n);
    QCOMPARE(dotted, places);
    QVERIFY(!places.empty());
    QVERIFY(LookOf(*form) == before);  // texts, backgrounds and symbol colours as they were
    // A click on a place of the symbol keeps it; typing the symbol there
    // moves the highlight along.
    const int place = *places.begin();
    QTest::mouseClick(form->Cell(place), Qt::LeftButton);
    QCOMPARE(form->Highlighted(), 7);
    QTest::keyClicks(form->Cell(place), QStringLiteral("7"));
    QApplication::processEvents();
    QVERIFY(form->Cell(place)->Marks().frame == TForm3::kHighlightMark);
    // Escape in a cell takes it away, without a beep.
    QTest::keyClick(form->Cell(place), Qt::Key_Escape);
    QCOMPARE(form->Highlighted(), -1);
    QVERIFY(Framed(TForm3::kHighlightMark).empty());
    QCOMPARE(Beeps(), 0);
    // Ctrl+Espace on a cell holding a symbol; a click elsewhere takes it away.
    form->Cell(seven)->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(form->Cell(seven), Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(form->Highlighted(), 7);
    int other = 1;
    while (form->ReadCellText(other) == '7' || form->Cell(other)->Marks().dot != 0) ++other;
    QTest::mouseClick(form->Cell(other), Qt::LeftButton);
    QCOMPARE(form->Highlighted(), -1);

    // On an empty cell, the submenu offers its candidates.
    const int empty = *places.begin() + 1;
    if (form->ReadCellText(empty) == '\0') {
      form->Cell(empty)->setFocus(Qt::OtherFocusReason);
      emit form->PopupMenu1->aboutToShow();
      QCOMPARE(form->Surligner1->menu(), form->Surligner2);
      QString offered;
      for (QAction* item : form->Surligner2->actions())
        if (item->isVisible()) offered += item->text();
      QCOMPARE(offered.toStdString(), Candidates(empty));
    }
  }

  void marksNeverChangeWhatIsPaintedOrSaved() {
    // A grid of singles, with a hint and a highlight shown: the run paints
    // and places what it paints and places without them, and the file saved
    // is the same.
    NewPuzzle(puzzle::Level::Facile, 15);
    const QByteArray file = Save("plain");
    TForm3 plain;
    plain.pauseMs = 0;
    for (int n = 1; n <= mosalix::kCellCount; ++n) plain.WriteCellText(n, form->ReadCellText(n));
    plain.Button1Click(plain.Button1);

    form->Indice1->trigger();
    form->Highlight(3);
    QVERIFY(!Panel().isEmpty());
    QCOMPARE(Save("with-marks"), file);
    form->Button1->click();
    QVERIFY(LookOf(*form) == LookOf(plain));
    QCOMPARE(form->Highlighted(), 3);  // the highlight stays over the run's colours
    QVERIFY(!form->Shown());           // the hint went with the first placement
  }

  void givensAreToldApartOnlyForPuzzles() {
    // At start and after "init", no symbol is underlined: the window shows
    // as it always did.
    for (int n = 1; n <= mosalix::kCellCount; ++n) QVERIFY(!form->Cell(n)->Marks().underline);
    Open(QStringLiteral(MOSALIX_TEST_GRID_DIR "/small-10.sdk"));
    int given = 1;
    while (form->ReadCellText(given) == '\0') ++given;
    QVERIFY(form->Cell(given)->Marks().underline);
    int empty = 1;
    while (form->ReadCellText(empty) != '\0') ++empty;
    const std::string candidates = Candidates(empty);
    QVERIFY(!candidates.empty());
    Type(empty, candidates[0]);
    QApplication::processEvents();
    QVERIFY(!form->Cell(empty)->Marks().underline);
    QVERIFY(!form->CellIsGiven(empty));
    QVERIFY(form->CellIsGiven(given));
    form->init1->trigger();
    Type(empty, candidates[0]);
    QApplication::processEvents();
    QVERIFY(form->CellIsGiven(empty));  // no puzzle: every symbol counts as given
    for (int n = 1; n <= mosalix::kCellCount; ++n) QVERIFY(!form->Cell(n)->Marks().underline);
  }
};

int main(int argc, char** argv) {
  qtlayer::Application app(argc, argv);
  qtlayer::InstallFrenchTranslations();
  GridCommandsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "grid_commands_test.moc"
