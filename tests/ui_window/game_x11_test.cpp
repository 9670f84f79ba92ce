// A game kept and resumed, on a real X server (Xvfb, started by the test
// command) with real input (xdotool): a puzzle opened with Ctrl+O, a hint
// that strikes candidates chosen in the menu and applied, the game saved with
// Ctrl+S and opened again with Ctrl+O (its givens now protected), a wrong
// symbol and two right ones typed, a note written in note mode, Delete on a
// given refused; the window closed, a new one made, "Reprendre la dernière
// partie" chosen in the menu: everything is back. Then the grid pasted with
// Ctrl+Maj+V in each form, and a malformed text refused. The file dialogs
// answer through their script hook; the game is kept under a temporary
// XDG_STATE_HOME; the screenshot is left as game_x11_screenshot.png.
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include "Application.h"
#include "CellEdit.h"
#include "Dialogs.h"
#include "MessageBoxes.h"
#include "System.h"
#include "Unit3.h"
#include "step.h"
#include "symbols.h"
#include "window_fixture.h"
#include "scripted_prompter.h"

// What the windows of these tests ask through their boxes and dialogs.
ScriptedPrompter prompts;

using windowtest::CellRect;

class GameX11Test : public QObject {
  Q_OBJECT

  TForm3* form = nullptr;
  QTemporaryDir state, config, dir;
  mosalix::game::ManualClock clock;
  QStringList fileAnswers;
  QStringList messages;

  QPoint OnScreen(QPoint clientPoint) { return form->Client->mapToGlobal(clientPoint); }
  static void Xdotool(const QStringList& arguments) {
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
  }
  void ClickCell(int n) {
    const QPoint at = OnScreen(CellRect(n).center());
    Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    QTRY_COMPARE(QApplication::focusWidget(), form->Cell(n));
  }
  // Presses the mouse on the menu's title, drags to `item` and lets go there.
  void Choose(QMenu* menu, QAction* item) {
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    const QPoint bar = form->MainMenu1->mapToGlobal(form->MainMenu1->actionGeometry(menu->menuAction()).center());
    Xdotool({"mousemove", QString::number(bar.x()), QString::number(bar.y()), "mousedown", "1"});
    QTRY_VERIFY(menu->isVisible());
    const QPoint at = menu->mapToGlobal(menu->actionGeometry(item).center());
    Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
    QTRY_COMPARE(menu->activeAction(), item);
    Xdotool({"mouseup", "1"});
    QTRY_VERIFY(!menu->isVisible());
  }
  void MakeWindow() {
    form = new TForm3;
    form->SetPrompter(&prompts);
    form->SetClock(clock);
    form->AddGameCommands();
    form->pauseMs = 0;
    form->show();
    form->activateWindow();  // no window manager under Xvfb
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QVERIFY(QTest::qWaitForWindowActive(form));
    QTest::qWait(200);
  }
  QString Text(int n) const { return form->Cell(n)->text(); }

 private slots:
  void initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) QFAIL("xdotool is missing");
    QVERIFY(state.isValid() && config.isValid() && dir.isValid());
    qputenv("XDG_STATE_HOME", state.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    prompts.message = [this](const QString& text, bool) { messages << text; };
    prompts.file = [this](qtlayer::FileDialog& dialog) {
      if (fileAnswers.isEmpty()) return false;
      dialog.FileName = fileAnswers.takeFirst();
      return true;
    };
  }

  void init() {
    clock.now = 5000000;
    messages.clear();
    MakeWindow();
  }

  void cleanup() {
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
    QVERIFY(fileAnswers.isEmpty());
    delete form;
    form = nullptr;
  }

  void aGameKeptAndResumed() {
    const auto solution = windowtest::ReadGrid(QStringLiteral("../puzzle/grids/steps/x_wing.solution.sdk"));
    // Ctrl+O in the first cell.
    fileAnswers << QStringLiteral(MOSALIX_TEST_GRID_DIR "/../puzzle/grids/steps/x_wing.sdk");
    ClickCell(1);
    Xdotool({"key", "ctrl+o"});
    QTRY_VERIFY(fileAnswers.isEmpty());
    const mosalix::puzzle::Cells givens = form->CellTextsNow();
    QVERIFY(form->Game().HasPuzzle() && !form->Game().GivensProtected());

    // A hint that strikes candidates, chosen in the menu, then applied.
    Choose(form->Grille1, form->Indice1);
    QTRY_VERIFY(form->Shown() && form->Shown()->step);
    const mosalix::puzzle::Step step = *form->Shown()->step;
    QVERIFY2(step.Strikes() && !step.Places(), step.sentence.c_str());
    Choose(form->Grille1, form->Appliquer1);
    QTRY_VERIFY(form->Game().AnyStruck());
    const mosalix::puzzle::Struck struck = form->Struck();

    // Ctrl+S names the game; Ctrl+O opens it again: its givens are protected.
    fileAnswers << dir.filePath(QStringLiteral("partie"));
    ClickCell(1);
    Xdotool({"key", "ctrl+s"});
    QTRY_COMPARE(form->GameName(), dir.filePath(QStringLiteral("partie.sdkp")));
    fileAnswers << dir.filePath(QStringLiteral("partie.sdkp"));
    Xdotool({"key", "ctrl+o"});
    QTRY_VERIFY(fileAnswers.isEmpty());
    QTRY_VERIFY(form->Game().GivensProtected());
    QVERIFY(form->Struck() == struck);

    // A wrong symbol (one the cell can take) and two right ones.
    std::vector<int> empty;
    for (int n = 1; n <= mosalix::kCellCount && empty.size() < 3; ++n)
      if (givens[n - 1] == '\0' && form->Struck()[n - 1] == 0) empty.push_back(n);
    QCOMPARE(int(empty.size()), 3);
    char wrong = '\0';
    for (mosalix::Mask m = form->Game().Candidates(empty[0] - 1); m && !wrong; m = mosalix::WithoutLowest(m)) {
      const char s = mosalix::IndexSymbolChar(mosalix::LowestBit(m));
      if (s != solution[empty[0] - 1]) wrong = s;
    }
    QVERIFY(wrong);
    const int beeps = qtlayer::BeepCount();
    ClickCell(empty[0]);
    Xdotool({"type", QString(QChar::fromLatin1(wrong)).toLower()});
    ClickCell(empty[1]);
    Xdotool({"type", QString(QChar::fromLatin1(solution[empty[1] - 1]))});
    ClickCell(empty[2]);
    Xdotool({"type", QString(QChar::fromLatin1(solution[empty[2] - 1]))});
    QTRY_COMPARE(Text(empty[2]), QString(QChar::fromLatin1(solution[empty[2] - 1])));
    QCOMPARE(Text(empty[0]), QString(QChar::fromLatin1(wrong)));
    QCOMPARE(qtlayer::BeepCount(), beeps);

    // A given, its symbol selected: Delete and Backspace refused, with a word why.
    int given = 1;
    while (givens[given - 1] == '\0') ++given;
    ClickCell(given);
    Xdotool({"key", "shift+End", "shift+Home", "Delete", "End", "BackSpace"});
    QTRY_COMPARE(qtlayer::BeepCount(), beeps + 2);
    QCOMPARE(Text(given), QString(QChar::fromLatin1(givens[given - 1])));
    QVERIFY2(form->StatusText().endsWith(QStringLiteral("est une donnée de la grille : elle ne peut pas être effacée.")),
             qPrintable(form->StatusText()));

    // The struck candidate: not in the tooltip, refused when typed.
    int target = 0;
    for (int n = 1; n <= mosalix::kCellCount && !target; ++n)
      if (struck[n - 1] != 0 && form->ReadCellText(n) == '\0') target = n;
    QVERIFY(target);
    const char gone = mosalix::IndexSymbolChar(mosalix::LowestBit(struck[target - 1]));
    const QPoint at = OnScreen(CellRect(target).center());
    Xdotool({"mousemove", QString::number(at.x() - 2), QString::number(at.y() - 1)});
    Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
    QTRY_VERIFY(!form->Cell(target)->toolTip().isEmpty());
    QVERIFY2(!form->Cell(target)->toolTip().contains(QChar::fromLatin1(gone)), qPrintable(form->Cell(target)->toolTip()));
    ClickCell(target);
    Xdotool({"type", QString(QChar::fromLatin1(gone))});
    QTRY_COMPARE(qtlayer::BeepCount(), beeps + 3);
    QCOMPARE(Text(target), QString());
    QVERIFY2(form->StatusText().contains(QStringLiteral("un indice appliqué l'en a exclu")), qPrintable(form->StatusText()));

    // A note: Insert, a symbol, Insert.
    Xdotool({"key", "Insert"});
    QTRY_VERIFY(form->Notes1->isChecked());
    Xdotool({"type", "7"});
    QTRY_COMPARE(form->Game().Notes(target - 1), mosalix::Bit(7));
    Xdotool({"key", "Insert"});
    QTRY_VERIFY(!form->Notes1->isChecked());
    QCOMPARE(Text(target), QString());

    clock.now += 95000;
    const mosalix::game::GameState before = form->GameStateNow();
    form->grab().save(QStringLiteral("game_x11_screenshot.png"));
    QVERIFY(form->close());
    delete form;
    form = nullptr;

    // A new window: the sample grid, then the last game resumed from the menu.
    clock.now += 3600000;  // closed for an hour
    MakeWindow();
    QCOMPARE(Text(1), QStringLiteral("0"));
    Choose(form->fichier1, form->Reprendre1);
    QTRY_VERIFY(form->Game().GivensProtected());
    const mosalix::game::GameState after = form->GameStateNow();
    QVERIFY(after.cells == before.cells);
    QVERIFY(after.givens == givens);
    QVERIFY(after.notes == before.notes);
    QVERIFY(after.struck == struck);
    QCOMPARE(after.elapsedMs, before.elapsedMs);
    QVERIFY(before.elapsedMs >= 95000);
    QCOMPARE(Text(empty[0]), QString(QChar::fromLatin1(wrong)));
    QVERIFY(!form->CellIsGiven(empty[0]));
    QVERIFY(form->CellIsGiven(given));
    QVERIFY(form->Cell(given)->Marks().underline);
    ClickCell(given);
    Xdotool({"key", "shift+End", "shift+Home", "Delete"});
    QTRY_VERIFY(form->StatusText().endsWith(QStringLiteral("ne peut pas être effacée.")));
    QCOMPARE(Text(given), QString(QChar::fromLatin1(givens[given - 1])));
  }

  void gridPastedWithTheKeys() {
    QString lines;
    for (int r = 0; r < 36; ++r) lines += (r == 1 ? QStringLiteral("a") + QString(35, '.') : QString(36, '-')) + '\n';
    const struct {
      QString text;
      int cell;
      QString symbol;
    } forms[] = {{lines, mosalix::CellNumber(1, 0), QStringLiteral("A")},
                 {QString(1295, ' ') + QStringLiteral("z"), 1296, QStringLiteral("Z")}};
    for (const auto& f : forms) {
      QGuiApplication::clipboard()->setText(f.text);
      ClickCell(40);
      const int index = form->History1->index();
      Xdotool({"key", "ctrl+shift+v"});
      QTRY_COMPARE(Text(1), QString());
      QCOMPARE(Text(f.cell), f.symbol);
      QCOMPARE(form->History1->index(), index + 1);
      Xdotool({"key", "ctrl+z"});
      QTRY_COMPARE(Text(1), QStringLiteral("0"));  // the sample grid is back
    }
    QGuiApplication::clipboard()->setText(lines + QStringLiteral("0"));
    Xdotool({"key", "ctrl+shift+v"});
    QTRY_COMPARE(messages.size(), 1);
    QVERIFY2(messages.front().contains(QStringLiteral("37 lignes")), qPrintable(messages.front()));
    messages.clear();
    QCOMPARE(Text(1), QStringLiteral("0"));
  }
};

int main(int argc, char** argv) {
  qtlayer::Application app(argc, argv);
  qtlayer::InstallFrenchTranslations();
  QApplication::setQuitOnLastWindowClosed(false);
  GameX11Test test;
  return QTest::qExec(&test, argc, argv);
}

#include "game_x11_test.moc"
