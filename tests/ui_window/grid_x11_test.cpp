// The "Grille" commands on a real X server (Xvfb, started by the test
// command), driven by real input (xdotool): the arrows across a box's edge,
// Ctrl+Z and Ctrl+Maj+Z in a cell, "Indice" chosen in the menu with the
// mouse and what the screen then shows, and a new puzzle asked for in the
// real dialog and cancelled in the real progress dialog.
#include <QDialog>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include "Application.h"
#include "CellEdit.h"
#include "Dialogs.h"
#include "HintPanel.h"
#include "MessageBoxes.h"
#include "System.h"
#include "Unit3.h"
#include "WorkDialog.h"
#include "hint.h"
#include "solver.h"
#include "window_fixture.h"
#include "scripted_prompter.h"

// What the windows of these tests ask through their boxes and dialogs.
ScriptedPrompter prompts;

using windowtest::CellRect;

class GridX11Test : public QObject {
  Q_OBJECT

  TForm3* form = nullptr;

  QImage GrabScreen() { return form->screen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32); }
  QPoint OnScreen(QPoint clientPoint) { return form->Client->mapToGlobal(clientPoint); }
  // What a window manager sends when its close button is pressed: the
  // client message WM_PROTOCOLS / WM_DELETE_WINDOW, through the X server.
  static void AskToClose(QWidget* window) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    QVERIFY(x11 != nullptr);
    xcb_connection_t* connection = x11->connection();
    const auto atom = [connection](const char* name) {
      xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
          connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
      const xcb_atom_t value = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
      std::free(reply);
      return value;
    };
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window->winId());
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
  }
  static void Xdotool(const QStringList& arguments) {
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
  }
  void ClickAt(QPoint global) {
    Xdotool({"mousemove", QString::number(global.x()), QString::number(global.y()), "click", "1"});
  }
  // Presses the mouse on "Grille" in the menu bar, drags to `item` and lets
  // go there.
  void ChooseInGrille(QAction* item) {
    const QPoint bar =
        form->MainMenu1->mapToGlobal(form->MainMenu1->actionGeometry(form->Grille1->menuAction()).center());
    Xdotool({"mousemove", QString::number(bar.x()), QString::number(bar.y()), "mousedown", "1"});
    QTRY_VERIFY(form->Grille1->isVisible());
    const QPoint at = form->Grille1->mapToGlobal(form->Grille1->actionGeometry(item).center());
    Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
    QTRY_COMPARE(form->Grille1->activeAction(), item);
    Xdotool({"mouseup", "1"});
  }

 private slots:
  void initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) QFAIL("xdotool is missing");
    prompts.message = [](const QString& text, bool) { QFAIL(qPrintable(text)); };
  }

  void init() {
    form = new TForm3;
    form->SetPrompter(&prompts);
    form->pauseMs = 0;
    form->show();
    form->activateWindow();  // no window manager under Xvfb
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QVERIFY(QTest::qWaitForWindowActive(form));
    QTest::qWait(200);
  }

  void cleanup() {
    prompts.newPuzzle = nullptr;
    prompts.file = nullptr;
    delete form;
    form = nullptr;
  }

  void arrowsAcrossABoxAndTheHistoryKeys() {
    // A click on row 4, column 6 (the last of the first box), then the keys.
    ClickAt(OnScreen(CellRect(mosalix::CellNumber(3, 5)).center()));
    QTRY_COMPARE(QApplication::focusWidget(), form->Cell(mosalix::CellNumber(3, 5)));
    Xdotool({"key", "Right"});
    QTRY_COMPARE(QApplication::focusWidget(), form->Cell(mosalix::CellNumber(3, 6)));  // the next box
    Xdotool({"key", "Down", "Down", "Down"});
    QTRY_COMPARE(QApplication::focusWidget(), form->Cell(mosalix::CellNumber(6, 6)));  // the box below
    Xdotool({"key", "Left", "Up"});
    QTRY_COMPARE(QApplication::focusWidget(), form->Cell(mosalix::CellNumber(5, 5)));  // back across both edges
    QCOMPARE(form->Cell(mosalix::CellNumber(5, 5))->text(), QStringLiteral("5"));
    QCOMPARE(form->Cell(mosalix::CellNumber(5, 5))->selectedText(), QStringLiteral("5"));
    Xdotool({"key", "End"});
    QTRY_COMPARE(QApplication::focusWidget(), form->Cell(mosalix::CellNumber(5, 35)));

    // Typed, taken back, given back.
    const int n = mosalix::CellNumber(5, 35);
    Xdotool({"type", "k"});
    QTRY_COMPARE(form->Cell(n)->text(), QStringLiteral("K"));
    Xdotool({"key", "ctrl+z"});
    QTRY_COMPARE(form->Cell(n)->text(), QString());
    Xdotool({"key", "ctrl+shift+z"});
    QTRY_COMPARE(form->Cell(n)->text(), QStringLiteral("K"));
    Xdotool({"key", "ctrl+z"});
    QTRY_COMPARE(form->Cell(n)->text(), QString());
    Xdotool({"key", "ctrl+y"});
    QTRY_COMPARE(form->Cell(n)->text(), QStringLiteral("K"));
  }

  void hintChosenInTheMenuShowsOnScreen() {
    prompts.newPuzzle = [](NewPuzzleDialog& dialog) {
      dialog.Level = mosalix::puzzle::Level::Difficile;
      dialog.Seed = 404;
      return true;
    };
    ChooseInGrille(form->Nouvelle1);
    QTRY_VERIFY_WITH_TIMEOUT(form->Givens() != mosalix::puzzle::Cells{}, 20000);
    // No window manager gives the window back its activation after a dialog.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    QTest::qWait(1000);  // the window system's late word on the dialog gone, which would close the menu
    ChooseInGrille(form->Indice1);
    QTRY_VERIFY(form->Shown() && form->Shown()->step);
    const mosalix::puzzle::Step step = *form->Shown()->step;
    QTRY_VERIFY(form->HintPanel1 && form->HintPanel1->isVisible());
    QCOMPARE(form->HintPanel1->text(), QString::fromStdString(step.sentence));
    QTest::qWait(300);
    const QImage screen = GrabScreen();
    screen.save(QStringLiteral("grid_x11_screenshot.png"));
    const QPoint origin = OnScreen(QPoint(0, 0)) - form->screen()->geometry().topLeft();
    const QRect panel = form->HintPanel1->geometry();
    // Each cell of the step shows its frame on its edge, its background
    // inside as it was, unless the panel lies over it.
    int seen = 0;
    for (const mosalix::puzzle::StepCell& c : step.cells) {
      const QRect cell = CellRect(c.cell + 1);
      if (panel.intersects(cell)) continue;
      QRgb frame = TForm3::kPatternFrame;
      if (c.Role() == mosalix::puzzle::CellRole::Target) frame = TForm3::kTargetFrame;
      if (c.Role() == mosalix::puzzle::CellRole::Placement) frame = TForm3::kPlacementFrame;
      const QPoint at = origin + cell.topLeft();
      QCOMPARE(screen.pixel(at + QPoint(0, 0)), frame);
      QCOMPARE(screen.pixel(at + QPoint(16, 15)), frame);
      QCOMPARE(screen.pixel(at + QPoint(8, 1)), frame);
      QCOMPARE(QColor(screen.pixel(at + QPoint(3, 3))), qtlayer::WindowBackground());
      ++seen;
    }
    QVERIFY(seen > 0);
    // The panel's text is on the screen: its area is not the grid's.
    const QImage shown = screen.copy(panel.translated(origin));
    QCOMPARE(QColor(shown.pixel(panel.width() / 2, 1)), form->HintPanel1->palette().color(QPalette::Window));

    // "Indice" again applies it; the marks and the panel go.
    form->activateWindow();
    ChooseInGrille(form->Indice1);
    QTRY_VERIFY(!form->Shown());
    QTRY_VERIFY(!form->HintPanel1->isVisible());
  }

  // A close asked for by the window manager (WM_DELETE_WINDOW, as its close
  // button sends it) while "Vérifier" searches under its dialog: the search
  // is stopped and the window closes, instead of the request being lost.
  void closeAskedDuringVerifyClosesTheWindow() {
    form->OpenAtStart(QStringLiteral(MOSALIX_TEST_GRID_DIR "/bench36/open-1.sdk"));  // searched for seconds
    form->searchSeconds = 8;
    bool asked = false;
    QTimer watch;
    watch.setInterval(20);
    connect(&watch, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!asked && modal && modal->objectName() == QStringLiteral("WorkDialog") && modal->isVisible()) {
        asked = true;
        AskToClose(form);
      }
    });
    watch.start();
    QTimer::singleShot(0, form->Verifier1, &QAction::trigger);
    QTRY_VERIFY_WITH_TIMEOUT(asked, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), 6000);
    watch.stop();
    QVERIFY(QApplication::activeModalWidget() == nullptr);
  }

  void aNewPuzzleCancelledInTheRealDialogs() {
    form->PaintCell(40, 0x00FFFF);
    const mosalix::puzzle::Cells before = form->CellTextsNow();
    // The real dialog: the level last in the list, minimal, a seed; then
    // Escape in the progress dialog once it shows.
    QTimer answer;
    answer.setInterval(50);
    int stage = 0;
    connect(&answer, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (stage == 0 && modal && modal->objectName() == QStringLiteral("NewPuzzleDialog")) {
        stage = 1;
        QProcess::startDetached(QStringLiteral("xdotool"),
                                {"key", "End", "Tab", "space", "Tab", "type", "99"});
        QTimer::singleShot(1500, [] { QProcess::startDetached(QStringLiteral("xdotool"), {"key", "Return"}); });
      } else if (stage == 1 && modal && modal->objectName() == QStringLiteral("WorkDialog") && modal->isVisible()) {
        stage = 2;
        QTimer::singleShot(500, [] { QProcess::startDetached(QStringLiteral("xdotool"), {"key", "Escape"}); });
      }
    });
    answer.start();
    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(0, form->Nouvelle1, &QAction::trigger);
    QTRY_VERIFY_WITH_TIMEOUT(stage == 2, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, 20000);
    answer.stop();
    QCOMPARE(form->NouvelleDialog1->Level, mosalix::puzzle::Level::Extreme);
    QVERIFY(form->NouvelleDialog1->Minimal);
    QVERIFY(form->NouvelleDialog1->Seed && *form->NouvelleDialog1->Seed == 99);
    QVERIFY(form->CellTextsNow() == before);
    QCOMPARE(form->Cell(40)->Background(), QColor(0x00, 0xFF, 0xFF));
    QCOMPARE(form->History1->count(), 0);
  }
};

int main(int argc, char** argv) {
  qtlayer::Application app(argc, argv);
  qtlayer::InstallFrenchTranslations();
  QApplication::setQuitOnLastWindowClosed(false);
  GridX11Test test;
  return QTest::qExec(&test, argc, argv);
}

#include "grid_x11_test.moc"
