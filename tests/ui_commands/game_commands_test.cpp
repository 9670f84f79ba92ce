// The game's commands on the real window, offscreen, driven as a person
// drives them: keys typed into the cells, menu items triggered, the file and
// new-puzzle dialogs answered by the window's scripted prompter, the clipboard. The
// game in progress is kept under a temporary XDG_STATE_HOME, the settings
// under a temporary XDG_CONFIG_HOME; the time is counted on a test clock.
#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <memory>
#include <optional>

#include "CellEdit.h"
#include "Dialogs.h"
#include "MessageBoxes.h"
#include "NewPuzzleDialog.h"
#include "System.h"
#include "Unit3.h"
#include "game_file.h"
#include "grid_text.h"
#include "gridfile.h"
#include "geometry.h"
#include "symbols.h"
#include "scripted_prompter.h"

// What the windows of these tests ask through their boxes and dialogs.
ScriptedPrompter prompts;

using qtlayer::CellEdit;
namespace game = mosalix::game;

namespace {

int Sym(char ch) { return mosalix::SymbolIndex(ch) - 1; }

// A game with protected givens: the diagonal 0..Z, a typed symbol, a note,
// a struck candidate, a colour and some time.
game::GameState SampleState() {
  game::GameState state;
  for (int r = 0; r < mosalix::kSide; ++r) {
    state.cells[mosalix::CellAt(r, r)] = mosalix::Symbols[r];
    state.givens[mosalix::CellAt(r, r)] = mosalix::Symbols[r];
  }
  state.cells[mosalix::CellAt(0, 10)] = 'Q';                 // L1C11, typed
  state.notes[mosalix::CellAt(0, 20)] = mosalix::Bit(Sym('7')) | mosalix::Bit(Sym('K'));  // L1C21
  state.struck[mosalix::CellAt(0, 1)] = mosalix::Bit(Sym('9'));  // L1C2
  state.background[mosalix::CellAt(3, 3)] = 0x00FF00;
  state.symbol[mosalix::CellAt(0, 10)] = 0xFF0000;
  state.elapsedMs = 125000;
  state.level = "moyen";
  state.seed = 7;
  return state;
}

}  // namespace

class GameCommandsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TForm3> form;
  QTemporaryDir dir;
  QTemporaryDir state;
  QTemporaryDir config;
  game::ManualClock clock;
  QList<QString> fileAnswers;
  int dialogs = 0;
  QStringList messages;
  std::optional<mosalix::puzzle::Level> puzzleLevel;
  int beeps0 = 0;

  int Beeps() const { return qtlayer::BeepCount() - beeps0; }
  QString Path(const QString& name) const { return dir.filePath(name); }

  void NewWindow() {
    form = std::make_unique<TForm3>();
    form->SetPrompter(&prompts);
    form->SetClock(clock);
    form->AddGameCommands();
    form->pauseMs = 0;
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
  }
  void Focus(int n, bool select = true) {
    CellEdit* cell = form->Cell(n);
    cell->setFocus(Qt::TabFocusReason);
    if (select) {
      cell->selectAll();
    } else {
      cell->deselect();
      cell->end(false);
    }
  }
  void Type(int n, char symbol) {
    Focus(n);
    QTest::keyClicks(form->Cell(n), QString(QChar::fromLatin1(symbol)));
  }
  void Key(int n, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    if (QApplication::focusWidget() != form->Cell(n)) Focus(n, false);
    QTest::keyClick(form->Cell(n), key, modifiers);
  }
  QString Text(int n) const { return form->Cell(n)->text(); }
  void WriteGame(const QString& name, const game::GameState& game) {
    std::string error;
    QVERIFY2(game::SaveGameFile(QFile::encodeName(Path(name)).toStdString(), game, error), error.c_str());
  }
  void Open(const QString& path) {
    fileAnswers << path;
    form->Ouvrir1->trigger();
  }
  // The game kept in the autosave file.
  std::optional<game::GameFileRead> Autosaved() {
    std::string error;
    return game::LoadGameFile(QFile::encodeName(TForm3::AutosavePath()).toStdString(), error);
  }
  // Checks that the window holds SampleState's game.
  void CheckSampleGame(std::int64_t elapsed) {
    const int given = mosalix::CellNumber(4, 4), typed = mosalix::CellNumber(0, 10);
    QCOMPARE(Text(given), QStringLiteral("4"));
    QVERIFY(form->CellIsGiven(given));
    QVERIFY(form->Game().GivensProtected());
    QCOMPARE(Text(typed), QStringLiteral("Q"));
    QVERIFY(!form->CellIsGiven(typed));
    QCOMPARE(form->Cell(typed)->SymbolColour().rgb(), qRgb(0xFF, 0, 0));
    QCOMPARE(form->Cell(mosalix::CellNumber(3, 3))->Background().rgb(), qRgb(0, 0xFF, 0));
    QCOMPARE(form->Game().Notes(mosalix::CellAt(0, 20)), mosalix::Bit(Sym('7')) | mosalix::Bit(Sym('K')));
    QCOMPARE(form->Struck()[mosalix::CellAt(0, 1)], mosalix::Bit(Sym('9')));
    QCOMPARE(form->Game().ElapsedMs(), elapsed);
    QCOMPARE(form->Game().Level(), std::string("moyen"));
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir.isValid() && state.isValid() && config.isValid());
    qputenv("XDG_STATE_HOME", state.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    prompts.message = [this](const QString& text, bool) { messages << text; };
    prompts.file = [this](qtlayer::FileDialog& dialog) {
      ++dialogs;
      if (fileAnswers.isEmpty()) return false;
      dialog.FileName = fileAnswers.takeFirst();
      return true;
    };
    prompts.newPuzzle = [this](NewPuzzleDialog& dialog) {
      if (!puzzleLevel) return false;
      dialog.Level = *puzzleLevel;
      dialog.Minimal = false;
      dialog.Seed = 35;
      puzzleLevel.reset();
      return true;
    };
  }

  void init() {
    QFile::remove(TForm3::AutosavePath());
    QFile::remove(state.filePath("mosalix/avant-derniere-partie.sdkp"));
    clock.now = 1000000;
    NewWindow();
    fileAnswers.clear();
    messages.clear();
    dialogs = 0;
    beeps0 = qtlayer::BeepCount();
  }

  void cleanup() {
    QVERIFY(fileAnswers.isEmpty());
    form.reset();
  }

  // The window's own items keep their places and captions; the game's follow.
  void commandsComeAfterTheWindowsOwn() {
    const QList<QAction*> file = form->fichier1->actions();
    QVERIFY(file.size() > 3);
    QCOMPARE(file.mid(0, 3), (QList<QAction*>{form->Ouvrir1, form->Enregistrer1, form->init1}));
    QCOMPARE(form->Ouvrir1->text(), QStringLiteral("Ouvrir"));
    QCOMPARE(file[3], form->EnregistrerPartie1);
    QCOMPARE(file[4], form->Reprendre1);
    QCOMPARE(file[5]->menu(), form->Recents1);
    const QList<QAction*> grid = form->Grille1->actions();
    QCOMPARE(grid.mid(0, 9), (QList<QAction*>{form->Imprimer1, form->ExporterPDF1, form->Nouvelle1, form->Verifier1,
                                             form->Indice1, form->Appliquer1, form->Resoudre1, form->Annuler1,
                                             form->Retablir1}));
    QCOMPARE(grid.mid(9), (QList<QAction*>{form->Copier1, form->Coller1, form->Notes1, form->NotesVoisines1}));
    QVERIFY(form->Notes1->isCheckable());
    QVERIFY(form->NotesVoisines1->isCheckable() && form->NotesVoisines1->isChecked());
  }

  // A refused symbol says why beside the beep.
  void refusalSaysWhy() {
    // The sample grid: L1C2 sees 0 in its row, 1 in its column.
    Type(2, '0');
    QCOMPARE(Text(2), QString());
    QCOMPARE(Beeps(), 1);
    QCOMPARE(form->StatusText(), QStringLiteral("0 ne peut pas aller en L1C2 : il est déjà en L1C1, dans la même ligne."));
    Type(2, '1');
    QCOMPARE(form->StatusText(), QStringLiteral("1 ne peut pas aller en L1C2 : il est déjà en L2C2, dans la même colonne."));
    Type(2, '5');
    QCOMPARE(form->StatusText(), QStringLiteral("5 ne peut pas aller en L1C2 : il est déjà en L6C6, dans le même bloc."));
    QCOMPARE(Beeps(), 3);
    Type(2, 'A');
    QCOMPARE(Text(2), QStringLiteral("A"));
    QCOMPARE(Beeps(), 3);
  }

  // Givens of a made puzzle: typing, Backspace and Delete are refused;
  // typed symbols are erased as before; "init" clears everything.
  void givensOfANewPuzzleAreProtected() {
    puzzleLevel = mosalix::puzzle::Level::Facile;
    form->Nouvelle1->trigger();
    int given = 0, empty = 0;
    for (int n = 1; n <= mosalix::kCellCount && (!given || !empty); ++n) {
      if (form->ReadCellText(n) != '\0' && !given) given = n;
      if (form->ReadCellText(n) == '\0' && !empty) empty = n;
    }
    QVERIFY(given && empty);
    QVERIFY(form->CellIsGiven(given));
    const QString symbol = Text(given);
    const QString label = QString::fromStdString(mosalix::puzzle::CellLabel(given - 1));
    const int undoSteps = form->History1->count();

    Focus(given);
    QTest::keyClick(form->Cell(given), Qt::Key_Delete);
    QCOMPARE(Text(given), symbol);
    QCOMPARE(form->StatusText(), label + QStringLiteral(" est une donnée de la grille : elle ne peut pas être effacée."));
    Focus(given, false);
    QTest::keyClick(form->Cell(given), Qt::Key_Backspace);
    QCOMPARE(Text(given), symbol);
    Focus(given);
    QTest::keyClick(form->Cell(given), Qt::Key_X, Qt::ControlModifier);  // cut
    QCOMPARE(Text(given), symbol);
    // Another symbol over it, even one its units allow.
    for (const QChar s : QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
      if (s == symbol.front()) continue;
      Type(given, s.toLatin1());
      QCOMPARE(Text(given), symbol);
    }
    QCOMPARE(form->StatusText(), label + QStringLiteral(" est une donnée de la grille : elle ne peut pas être changée."));
    QCOMPARE(Beeps(), 3 + 35);
    QCOMPARE(form->History1->count(), undoSteps);

    // A typed symbol is the person's: erased by Delete.
    const char candidate = mosalix::IndexSymbolChar(mosalix::LowestBit(form->Game().Candidates(empty - 1)));
    Type(empty, candidate);
    QCOMPARE(Text(empty), QString(QChar::fromLatin1(candidate)));
    Focus(empty);
    QTest::keyClick(form->Cell(empty), Qt::Key_Delete);
    QCOMPARE(Text(empty), QString());

    form->init1->trigger();
    QVERIFY(!form->Game().HasPuzzle());
    Focus(given);
    QTest::keyClick(form->Cell(given), Qt::Key_Delete);
    QCOMPARE(Text(given), QString());
  }

  // A plain grid file opened with "Ouvrir" keeps its givens unprotected.
  void plainGridFileIsNotProtected() {
    QFile file(Path("plain.sdk"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray line(36, ' ');
    line[0] = '5';
    file.write(line + "\r\n");
    for (int r = 1; r < 36; ++r) file.write(QByteArray(36, ' ') + "\r\n");
    file.close();
    Open(Path("plain.sdk"));
    QCOMPARE(Text(1), QStringLiteral("5"));
    QVERIFY(form->Game().HasPuzzle());
    QVERIFY(!form->Game().GivensProtected());
    Focus(1);
    QTest::keyClick(form->Cell(1), Qt::Key_Delete);
    QCOMPARE(Text(1), QString());
    QCOMPARE(Beeps(), 0);
  }

  // Note mode: Insert, typed symbols into the notes, undone; a placement
  // takes its symbol from the notes of its peers.
  void noteMode() {
    const int cell = mosalix::CellNumber(0, 1), peer = mosalix::CellNumber(0, 30), far = mosalix::CellNumber(20, 30);
    Focus(cell);
    QTest::keyClick(form->Cell(cell), Qt::Key_Insert);
    QVERIFY(form->Notes1->isChecked());
    QVERIFY(form->StatusText().startsWith(QStringLiteral("Mode notes")));
    QTest::keyClicks(form->Cell(cell), QStringLiteral("ak"));
    QCOMPARE(Text(cell), QString());
    QCOMPARE(form->Game().Notes(cell - 1), mosalix::Bit(Sym('A')) | mosalix::Bit(Sym('K')));
    QCOMPARE(form->StatusText(), QStringLiteral("Note K ajoutée en L1C2."));
    QTest::keyClicks(form->Cell(cell), QStringLiteral("A"));
    QCOMPARE(form->Game().Notes(cell - 1), mosalix::Bit(Sym('K')));
    QCOMPARE(form->StatusText(), QStringLiteral("Note A retirée de L1C2."));
    // Even a symbol the cell cannot take may be noted; a filled cell takes none.
    QTest::keyClicks(form->Cell(cell), QStringLiteral("0"));
    QCOMPARE(form->Game().Notes(cell - 1), mosalix::Bit(Sym('K')) | mosalix::Bit(Sym('0')));
    Type(1, '7');
    QCOMPARE(Text(1), QStringLiteral("0"));
    QCOMPARE(form->StatusText(), QStringLiteral("L1C1 est remplie : une note ne s'écrit que dans une case vide."));
    QCOMPARE(Beeps(), 1);
    Focus(peer);
    QTest::keyClicks(form->Cell(peer), QStringLiteral("K"));
    Focus(far);
    QTest::keyClicks(form->Cell(far), QStringLiteral("K"));
    // Undo takes the last note back, redo gives it again.
    form->Annuler1->trigger();
    QCOMPARE(form->Game().Notes(far - 1), mosalix::Mask{0});
    form->Retablir1->trigger();
    QCOMPARE(form->Game().Notes(far - 1), mosalix::Bit(Sym('K')));

    // Out of note mode, K placed in L1C2: its notes go, and K from its row's.
    Focus(cell);
    QTest::keyClick(form->Cell(cell), Qt::Key_Insert);
    QVERIFY(!form->Notes1->isChecked());
    Type(cell, 'K');
    QCOMPARE(Text(cell), QStringLiteral("K"));
    QCOMPARE(form->Game().Notes(cell - 1), mosalix::Mask{0});
    QCOMPARE(form->Game().Notes(peer - 1), mosalix::Mask{0});
    QCOMPARE(form->Game().Notes(far - 1), mosalix::Bit(Sym('K')));
    // One step: undone, the symbol and the notes come back together.
    form->Annuler1->trigger();
    QCOMPARE(Text(cell), QString());
    QCOMPARE(form->Game().Notes(cell - 1), mosalix::Bit(Sym('K')) | mosalix::Bit(Sym('0')));
    QCOMPARE(form->Game().Notes(peer - 1), mosalix::Bit(Sym('K')));

    // The option off (and remembered): the peers keep their notes.
    form->NotesVoisines1->trigger();
    QVERIFY(!form->Game().clearPeerNotes);
    Type(cell, 'K');
    QCOMPARE(form->Game().Notes(cell - 1), mosalix::Mask{0});
    QCOMPARE(form->Game().Notes(peer - 1), mosalix::Bit(Sym('K')));
    form.reset();
    NewWindow();
    QVERIFY(!form->NotesVoisines1->isChecked());
    form->NotesVoisines1->trigger();
    QVERIFY(form->Game().clearPeerNotes);
  }

  // Struck candidates of a game leave the tooltip and are refused.
  void struckCandidatesAreHonoured() {
    WriteGame("struck.sdkp", SampleState());
    Open(Path("struck.sdkp"));
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
    const int n = mosalix::CellNumber(0, 1);
    QTest::mouseMove(form->Cell(n), QPoint(5, 5));
    const QString tooltip = form->Cell(n)->toolTip();
    QVERIFY2(!tooltip.contains('9') && tooltip.contains('8'), qPrintable(tooltip));
    Type(n, '9');
    QCOMPARE(Text(n), QString());
    QCOMPARE(form->StatusText(), QStringLiteral("9 ne peut pas aller en L1C2 : un indice appliqué l'en a exclu."));
    QCOMPARE(Beeps(), 1);
  }

  // A hand-edited game file: its grid opens, and what was left out is said.
  void partsLeftOutAreSaid() {
    WriteGame("edited.sdkp", SampleState());
    QFile file(Path("edited.sdkp"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    const int notes = bytes.indexOf("\nnotes ");
    QVERIFY(notes > 0);
    bytes.insert(notes + 1, "crayon rouge L1C1\r\n");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    Open(Path("edited.sdkp"));
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.front().startsWith(QStringLiteral("La grille de edited.sdkp est ouverte, mais une partie du fichier a "
                                                        "été laissée de côté :\n– Ligne ")),
             qPrintable(messages.front()));
    QVERIFY2(messages.front().contains(QStringLiteral("laissée de côté")), qPrintable(messages.front()));
    // The rest of the game is there.
    CheckSampleGame(125000);
  }

  // "Enregistrer la partie…", Ctrl+S in place, "Ouvrir" gives it all back.
  void saveThenOpenGivesTheGameBack() {
    WriteGame("start.sdkp", SampleState());
    Open(Path("start.sdkp"));
    clock.now += 5000;  // five seconds of play
    fileAnswers << Path("partie");  // the extension is added
    form->EnregistrerPartie1->trigger();
    QCOMPARE(form->GameName(), Path("partie.sdkp"));
    QVERIFY(QFile::exists(Path("partie.sdkp")));
    // Ctrl+S once named: in place, no dialog.
    const int asked = dialogs;
    Type(mosalix::CellNumber(0, 2), 'Z');  // L1C3
    Key(mosalix::CellNumber(0, 2), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(dialogs, asked);
    QVERIFY(form->StatusText().startsWith(QStringLiteral("Partie enregistrée dans partie.sdkp")));

    form->init1->trigger();
    QCOMPARE(Text(mosalix::CellNumber(0, 10)), QString());
    Open(Path("partie.sdkp"));
    CheckSampleGame(130000);
    QCOMPARE(Text(mosalix::CellNumber(0, 2)), QStringLiteral("Z"));
    // The first 36 lines are the grid as a ".sdk" file holds it.
    mosalix::gridfile::GridTexts texts{};
    const auto loaded = mosalix::gridfile::ReadGridFile(QFile::encodeName(Path("partie.sdkp")).toStdString(), texts);
    QCOMPARE(int(loaded.status), int(mosalix::gridfile::LoadStatus::Complete));
    QCOMPARE(texts[mosalix::CellAt(0, 2)], 'Z');
    // Opened from the recent files too.
    form->init1->trigger();
    form->Recents1->aboutToShow();
    QAction* first = form->Recents1->actions().value(0);
    QVERIFY(first);
    QCOMPARE(first->data().toString(), Path("partie.sdkp"));
    first->trigger();
    QCOMPARE(Text(mosalix::CellNumber(0, 2)), QStringLiteral("Z"));
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
  }

  // A change is kept a moment later, off the key; closing keeps the rest;
  // "Reprendre la dernière partie" brings it all back in a new window.
  void autosaveAndResume() {
    WriteGame("start.sdkp", SampleState());
    Open(Path("start.sdkp"));
    QTRY_VERIFY(form->AutosavesDone() >= 1);
    form->WaitForAutosave();
    std::optional<game::GameFileRead> kept = Autosaved();
    QVERIFY(kept);
    QCOMPARE(kept->state.cells[mosalix::CellAt(0, 10)], 'Q');
    // A typed symbol: written by the key? No, a moment later.
    const int saves = form->AutosavesDone();
    Type(mosalix::CellNumber(0, 2), 'Y');
    QCOMPARE(form->AutosavesDone(), saves);
    QTRY_VERIFY(form->AutosavesDone() > saves);
    form->WaitForAutosave();
    kept = Autosaved();
    QVERIFY(kept);
    QCOMPARE(kept->state.cells[mosalix::CellAt(0, 2)], 'Y');

    // A note and time, then the window closes at once.
    Focus(mosalix::CellNumber(5, 30));
    QTest::keyClick(form->Cell(mosalix::CellNumber(5, 30)), Qt::Key_Insert);
    QTest::keyClicks(form->Cell(mosalix::CellNumber(5, 30)), QStringLiteral("3"));
    clock.now += 60000;
    QVERIFY(form->close());
    form.reset();

    NewWindow();
    QCOMPARE(Text(mosalix::CellNumber(0, 2)), QString());  // the start-up stays the sample grid
    form->Reprendre1->trigger();
    CheckSampleGame(185000);
    QCOMPARE(Text(mosalix::CellNumber(0, 2)), QStringLiteral("Y"));
    QCOMPARE(form->Game().Notes(mosalix::CellAt(5, 30)), mosalix::Bit(Sym('3')));
    QVERIFY(form->GameName().isEmpty());
    // Minimised, the time stops.
    form->showMinimized();
    QTRY_VERIFY(!form->Game().Running());
    clock.now += 100000;
    QCOMPARE(form->Game().ElapsedMs(), 185000);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
  }

  // A session that changes nothing leaves the last game alone; the first
  // change of a new game keeps it as the one before.
  void anUntouchedSessionKeepsTheLastGame() {
    WriteGame("start.sdkp", SampleState());
    Open(Path("start.sdkp"));
    QVERIFY(form->close());
    form.reset();
    NewWindow();
    QVERIFY(form->close());
    form.reset();
    std::optional<game::GameFileRead> kept = Autosaved();
    QVERIFY(kept);
    QCOMPARE(kept->state.cells[mosalix::CellAt(0, 10)], 'Q');
    NewWindow();
    Type(2, 'A');
    QVERIFY(form->close());
    kept = Autosaved();
    QVERIFY(kept);
    QCOMPARE(kept->state.cells[1], 'A');
    std::string error;
    const auto before = game::LoadGameFile(
        QFile::encodeName(state.filePath("mosalix/avant-derniere-partie.sdkp")).toStdString(), error);
    QVERIFY2(before, error.c_str());
    QCOMPARE(before->state.cells[mosalix::CellAt(0, 10)], 'Q');

    // "Reprendre" in a session that changed its game: the one before comes
    // back, and this one takes its place; nothing is lost either way.
    form.reset();
    NewWindow();
    Type(3, 'B');
    form->Reprendre1->trigger();
    QCOMPARE(Text(2), QStringLiteral("A"));
    QCOMPARE(Text(3), QString());
    form->Reprendre1->trigger();
    QCOMPARE(Text(3), QStringLiteral("B"));
    QCOMPARE(Text(2), QString());
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
  }

  // "Copier la grille" and "Coller la grille" in each accepted form; a
  // malformed text is refused, naming its line and column; one undo step.
  void copyAndPaste() {
    Type(2, 'A');
    Focus(3);
    QTest::keyClick(form->Cell(3), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    const QString copied = QGuiApplication::clipboard()->text();
    QCOMPARE(copied.count('\n'), 36);
    QVERIFY(copied.startsWith(QStringLiteral("0A..................................\n.1")));

    QString lines;
    for (int r = 0; r < 36; ++r) lines += (r == 2 ? QStringLiteral("  z-.") + QString(31, '.') : QString(36, ' ')) + "\r\n";
    const QString oneLine = QString(100, '-') + QStringLiteral("k") + QString(1195, '.');
    const struct {
      const char* name;
      QString text;
      int cell;
      QString symbol;
    } accepted[] = {
        {"36 lines", lines, mosalix::CellNumber(2, 2), QStringLiteral("Z")},
        {"one line", oneLine, 101, QStringLiteral("K")},
        {"the copy", copied, 2, QStringLiteral("A")},
    };
    for (const auto& c : accepted) {
      form->init1->trigger();
      const int steps = form->History1->index();
      QGuiApplication::clipboard()->setText(c.text);
      Key(5, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
      QVERIFY2(messages.isEmpty(), qPrintable(c.name + (": " + messages.join('\n'))));
      QCOMPARE(Text(c.cell), c.symbol);
      QCOMPARE(form->History1->index(), steps + 1);
      form->Annuler1->trigger();
      QCOMPARE(Text(c.cell), QString());
    }
    // Through the menu as well, with the focus on no cell.
    QGuiApplication::clipboard()->setText(oneLine);
    form->Client->setFocus();
    form->Coller1->trigger();
    QCOMPARE(Text(101), QStringLiteral("K"));
    QVERIFY(form->CellIsGiven(101));
    QVERIFY(!form->Game().GivensProtected());

    const QString before = QString::fromStdString(game::GridText(form->CellTextsNow()));
    QString bad = lines;
    bad[3 * 38 + 7] = '*';
    QGuiApplication::clipboard()->setText(bad);
    form->Coller1->trigger();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.front(), QStringLiteral("Impossible de coller la grille. Ligne 4, colonne 8 : « * » n'est ni un symbole "
                                              "(0 à 9, A à Z) ni une case vide (espace, point ou tiret)."));
    QCOMPARE(QString::fromStdString(game::GridText(form->CellTextsNow())), before);
  }
};

QTEST_MAIN(GameCommandsTest)
#include "game_commands_test.moc"
