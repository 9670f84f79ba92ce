// The window on a real X server (Xvfb, started by the test command): what the
// screen shows, and the focus as real input and window activation move it.
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Application.h"
#include "CellEdit.h"
#include "Dialogs.h"
#include "MessageBoxes.h"
#include "System.h"
#include "Unit3.h"
#include "solver.h"
#include "window_fixture.h"

using windowtest::CellRect;

class WindowX11Test : public QObject {
  Q_OBJECT

  TForm3* form = nullptr;
  int formKeys = 0;

  QImage GrabScreen() { return form->screen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32); }

  // Client-area point to the screen, for xdotool.
  QPoint OnScreen(QPoint clientPoint) { return form->Client->mapToGlobal(clientPoint); }

  static void Xdotool(const QStringList& arguments) {
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
  }
  void ClickAt(QPoint clientPoint, int button = 1) {
    const QPoint at = OnScreen(clientPoint);
    Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", QString::number(button)});
  }

 private slots:
  void initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) QFAIL("xdotool is missing");
  }

  void init() {
    form = new TForm3;
    form->pauseMs = 0;
    formKeys = 0;
    mosalix::StopRequested = false;
    form->Client->onKeyPress = [this](QObject*, QChar& key) {
      ++formKeys;
      if (key == QChar(27)) mosalix::StopRequested = true;
    };
    form->show();
    // Xvfb runs no window manager, which would activate a new window.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QVERIFY(QTest::qWaitForWindowActive(form));
    QTest::qWait(200);  // let the first paint reach the screen
  }

  void cleanup() {
    delete form;
    form = nullptr;
  }

  void placedAndSizedOnScreen() {
    // No window manager here: the window stands exactly where it asked.
    QCOMPARE(form->geometry().topLeft(), QPoint(328, 138));
    QCOMPARE(form->Client->size(), QSize(696, 694));
    QCOMPARE(form->Client->mapTo(form, QPoint(0, 0)), QPoint(0, form->menuBar()->height()));
  }

  void iconAndTitleReachTheWindowSystem() {
    // What title bars and task bars read: the caption and the 32 x 32 icon.
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {"-id", QString::number(form->winId()), "_NET_WM_NAME", "_NET_WM_ICON"});
    QVERIFY(xprop.waitForFinished(5000));
    const QString properties = QString::fromUtf8(xprop.readAllStandardOutput());
    QVERIFY2(properties.contains(QStringLiteral("_NET_WM_NAME(UTF8_STRING) = \"Mosalix v1.8\"")),
             qPrintable(properties.left(200)));
    QVERIFY2(properties.contains(QStringLiteral("Icon (32 x 32)")), qPrintable(properties.left(200)));
  }

  void screenShowsTheRedLinesInTheGaps() {
    const QImage screen = GrabScreen();
    screen.save(QStringLiteral("window_x11_screenshot.png"));
    const QPoint origin = OnScreen(QPoint(0, 0)) - form->screen()->geometry().topLeft();
    const QRgb face = QApplication::palette().color(QPalette::Button).rgb();
    auto at = [&](int x, int y) { return screen.pixel(origin.x() + x, origin.y() + y); };

    // The lines as they show between the boxes, in window coordinates.
    for (int x : {115, 116, 117, 232, 233, 347, 348, 349, 464, 465, 579, 580, 581})
      for (int y : {5, 100, 330, 600, 655}) QCOMPARE(at(x, y), windowtest::kRed);
    for (int x : {114, 231, 346, 463, 578}) QCOMPARE(at(x, 50), windowtest::kField);
    for (int y : {109, 110, 111, 219, 220, 221, 329, 330, 331, 439, 440, 441})
      for (int x : {10, 300, 690}) QCOMPARE(at(x, y), windowtest::kRed);
    // The stepped fifth line: one pixel higher right of the middle.
    QCOMPARE(at(10, 549), windowtest::kField);
    QCOMPARE(at(10, 550), windowtest::kRed);
    QCOMPARE(at(10, 551), windowtest::kRed);
    QCOMPARE(at(600, 548), windowtest::kField);
    QCOMPARE(at(600, 549), windowtest::kRed);
    QCOMPARE(at(600, 551), windowtest::kRed);

    // Every pixel of the client area that no control covers: the picture
    // where it lies, the button face elsewhere.
    int mismatches = 0;
    QString first;
    for (int y = 0; y < 694; ++y) {
      for (int x = 0; x < 696; ++x) {
        const QPoint p(x, y);
        if (form->Button1->geometry().contains(p)) continue;
        if (y >= 2 && y <= 657 && x >= 2 && x <= 693) {
          const int c = (x - 2) / 19, r = (y - 2) / 18;
          bool covered = false;
          for (int dr = -1; dr <= 0 && !covered; ++dr)
            for (int dc = -1; dc <= 0 && !covered; ++dc) {
              const int rr = r + dr, cc = c + dc;
              if (rr >= 0 && cc >= 0 && rr < 36 && cc < 36 && CellRect(mosalix::CellNumber(rr, cc)).contains(p))
                covered = true;
            }
          if (covered) continue;
        }
        const bool inPicture = x >= 3 && x < 3 + 692 && y >= 2 && y < 2 + 656;
        const QRgb expected = inPicture ? windowtest::ExpectedPicturePixel(x - 3, y - 2) : face;
        if (at(x, y) != expected && mismatches++ == 0)
          first = QStringLiteral("(%1, %2): %3 instead of %4").arg(x).arg(y).arg(at(x, y), 8, 16).arg(expected, 8, 16);
      }
    }
    QVERIFY2(mismatches == 0, qPrintable(QString::number(mismatches) + " pixels differ, first " + first));

    // The client area ends at 696 x 694: the screen behind the window shows
    // right of it and below it.
    QCOMPARE(at(695, 693), face);
    QVERIFY(at(696, 693) != face);
    QVERIFY(at(695, 694) != face);
  }

  void everySymbolShowsWholeAndCentredInItsCell() {
    // The diagonal holds all 36 symbols. Each must show as many dark pixels
    // as the same symbol drawn freely in the cells' font (none cut off by the
    // frame or the margins), with its ink centred to within a pixel or two.
    form->Cell(1)->deselect();
    form->Client->setFocus();
    QTRY_VERIFY(!form->Cell(1)->hasSelectedText());
    QTest::qWait(300);
    const QImage screen = GrabScreen();
    const QPoint origin = OnScreen(QPoint(0, 0)) - form->screen()->geometry().topLeft();
    auto dark = [](QRgb p) { return qGray(p) < 128; };
    QStringList report, failures;
    for (int r = 0; r < 36; ++r) {
      qtlayer::CellEdit* cellEdit = form->Cell(mosalix::CellNumber(r, r));
      const QString symbol = cellEdit->text();
      const QImage shown = screen.copy(CellRect(mosalix::CellNumber(r, r)).translated(origin));
      int ink = 0, left = 99, right = -1, top = 99, bottom = -1;
      // Inside the two-pixel frame (which turns dark on the focused cell).
      for (int y = 2; y < shown.height() - 2; ++y)
        for (int x = 2; x < shown.width() - 2; ++x)
          if (dark(shown.pixel(x, y))) {
            ++ink;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
          }
      QImage free(40, 40, QImage::Format_RGB32);
      free.fill(Qt::white);
      {
        QPainter painter(&free);
        painter.setFont(cellEdit->font());
        painter.setPen(Qt::black);
        painter.drawText(10, 25, symbol);
      }
      int freeInk = 0;
      for (int y = 0; y < free.height(); ++y)
        for (int x = 0; x < free.width(); ++x) freeInk += dark(free.pixel(x, y));
      const int across = left - (shown.width() - 1 - right);
      const int down = top - (shown.height() - 1 - bottom);
      report << QStringLiteral("%1: ink %2/%3 box x %4-%5 y %6-%7")
                    .arg(symbol)
                    .arg(ink)
                    .arg(freeInk)
                    .arg(left)
                    .arg(right)
                    .arg(top)
                    .arg(bottom);
      const bool whole = ink > 0 && std::abs(ink - freeInk) <= std::max(2, freeInk / 10);
      const bool centred = std::abs(across) <= 2 && std::abs(down) <= 2;
      if (!whole || !centred) failures << report.back();
    }
    qInfo("%s", qPrintable(report.join(QStringLiteral("; "))));
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("; "))));
  }

  void startFocusFollowsTheWindowsActivation() {
    QCOMPARE(QApplication::focusWidget(), form->Cell(1));
    QCOMPARE(form->Cell(1)->selectedText(), QStringLiteral("0"));
    // Away and back: the focus and the selection come back as they were.
    QWidget other;
    other.setGeometry(50, 50, 100, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    QCOMPARE(QApplication::focusWidget(), form->Cell(1));
    QCOMPARE(form->Cell(1)->selectedText(), QStringLiteral("0"));
  }

  void selectionAndBlinkingCaretOnScreen() {
    const QPoint origin = OnScreen(QPoint(0, 0)) - form->screen()->geometry().topLeft();
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);
    // Pixels inside cell n's frame that satisfy `test`, as the screen shows them.
    auto count = [&](int n, auto test) {
      const QImage shown = GrabScreen().copy(CellRect(n).translated(origin));
      int found = 0;
      for (int y = 2; y < shown.height() - 2; ++y)
        for (int x = 2; x < shown.width() - 2; ++x) found += test(QColor(shown.pixel(x, y)));
      return found;
    };
    auto isHighlight = [&](const QColor& c) { return c == highlight; };
    auto isDark = [](const QColor& c) { return qGray(c.rgb()) < 128; };
    QTRY_VERIFY(count(1, isHighlight) > 0);  // "0" selected at start
    // A real click into the empty cell 2: the selection of cell 1 goes, the
    // caret shows in cell 2 and blinks.
    ClickAt(CellRect(2).center());
    QTRY_COMPARE(QApplication::focusWidget(), form->Cell(2));
    QTRY_COMPARE(count(1, isHighlight), 0);
    QTRY_VERIFY(count(2, isDark) > 0);
    QTRY_VERIFY(count(2, isDark) == 0);
    QTRY_VERIFY(count(2, isDark) > 0);
    // A real drag across the symbol of cell 38 selects it, and shows it.
    const QPoint from = OnScreen(CellRect(38).topLeft() + QPoint(3, 8));
    const QPoint to = OnScreen(CellRect(38).topLeft() + QPoint(14, 8));
    Xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1", "mousemove",
             QString::number(to.x()), QString::number(to.y()), "mouseup", "1"});
    QTRY_COMPARE(form->Cell(38)->selectedText(), QStringLiteral("1"));
    QTRY_VERIFY(count(38, isHighlight) > 0);
  }

  void realClicksAndTabs() {
    // A left click puts the focus into the cell without selecting; Tab and
    // Shift+Tab select what they enter.
    ClickAt(CellRect(38).center());
    QTRY_COMPARE(QApplication::focusWidget(), form->Cell(38));
    QCOMPARE(form->Cell(38)->selectedText(), QString());
    Xdotool({"key", "Tab"});
    QTRY_COMPARE(QApplication::focusWidget(), form->Cell(39));
    Xdotool({"key", "shift+Tab"});
    QTRY_COMPARE(QApplication::focusWidget(), form->Cell(38));
    QCOMPARE(form->Cell(38)->selectedText(), QStringLiteral("1"));
    Xdotool({"key", "Escape"});
    QTest::qWait(100);
    QCOMPARE(formKeys, 0);
  }

  void realRightClickFocusesTheCellAndOpensCouleur() {
    QWidget* focusAtMenu = nullptr;
    const windowtest::WhenShown watchMenu([] { return QApplication::activePopupWidget(); },
                                          [&](QWidget* popup) {
                                            focusAtMenu = QApplication::focusWidget();
                                            QCOMPARE(popup, static_cast<QWidget*>(form->PopupMenu1));
                                            QCOMPARE(popup->pos(), OnScreen(CellRect(500).center()));
                                            // Escape closes the menu and goes nowhere else.
                                            Xdotool({"key", "Escape"});
                                          });
    ClickAt(CellRect(500).center(), 3);
    QTRY_VERIFY(focusAtMenu != nullptr);
    QCOMPARE(focusAtMenu, static_cast<QWidget*>(form->Cell(500)));
    QTRY_VERIFY(!form->PopupMenu1->isVisible());
    QCOMPARE(QApplication::focusWidget(), form->Cell(500));
    QCOMPARE(formKeys, 0);
  }

  void realMenuKeyOpensTheMenuOnceAtTheCellsCorner() {
    ClickAt(CellRect(77).center());
    QTRY_COMPARE(QApplication::focusWidget(), form->Cell(77));
    int opened = 0;
    QPoint at;
    auto onShown = [&](QWidget* popup) {
      ++opened;
      at = popup->pos();
      popup->close();
    };
    auto popupShown = [] { return QApplication::activePopupWidget(); };
    {
      const windowtest::WhenShown watch(popupShown, onShown);
      Xdotool({"key", "Menu"});
      QTRY_COMPARE(opened, 1);
    }
    QCOMPARE(at, OnScreen(CellRect(77).topLeft()));
    // A second menu would open here if Qt also turned the key into its own
    // context-menu event.
    const windowtest::WhenShown second(popupShown, onShown);
    QTest::qWait(400);
    QCOMPARE(opened, 1);
    QCOMPARE(formKeys, 0);
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  }

  void middleClickPastesThroughTheKeyHandler() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    QVERIFY(clipboard->supportsSelection());
    clipboard->setText(QStringLiteral(" q\n"), QClipboard::Selection);
    QString seen;
    form->Cell(4)->onKeyPress = [&](QObject*, QChar& key) {
      seen += key;
      key = key.toUpper();
    };
    ClickAt(CellRect(4).center(), 2);
    QTRY_COMPARE(seen, QStringLiteral("q"));
    QCOMPARE(form->Cell(4)->text(), QStringLiteral("Q"));
  }

  // A primary selection of megabytes, held by another program as any program
  // can, pasted into a cell by a middle click: refused with one beep, the
  // window free again at once, whatever the length.
  void longPrimarySelectionIsRefusedWithOneBeep_data() {
    QTest::addColumn<int>("bytes");
    QTest::newRow("1 MB") << 1000000;
    QTest::newRow("4 MB") << 4000000;
  }
  void longPrimarySelectionIsRefusedWithOneBeep() {
    QFETCH(int, bytes);
    QProcess owner;
    owner.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--own-primary-selection"), QString::number(bytes)});
    QVERIFY(owner.waitForStarted(5000));
    QVERIFY(owner.waitForReadyRead(20000));
    QCOMPARE(owner.readLine().trimmed(), QByteArray("ready"));
    QTRY_VERIFY(!QGuiApplication::clipboard()->ownsSelection());
    const int beeps = qtlayer::BeepCount();
    QElapsedTimer clock;
    clock.start();
    ClickAt(CellRect(2).center(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(qtlayer::BeepCount() > beeps, 120000);
    const qint64 elapsed = clock.elapsed();
    QTest::qWait(200);  // a beep per character would still be coming
    qInfo("%d bytes: click to beep %lld ms", bytes, elapsed);
    QCOMPARE(qtlayer::BeepCount() - beeps, 1);
    QCOMPARE(form->Cell(2)->text(), QString());
    // What remains is fetching the selection from its owner, some 0.1 s a
    // megabyte under Xvfb; typing a megabyte character by character took 16 s.
    QVERIFY2(elapsed < 5000, qPrintable(QString::number(elapsed)));
    owner.kill();
    owner.waitForFinished(5000);
  }

  // Boxes and dialogs are transient for the window: the window manager keeps
  // them above it and minimises them with it.
  void boxesAndDialogsAreTransientForTheWindow_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("Aide") << "help";
    QTest::newRow("error report") << "error";
    QTest::newRow("file dialog") << "file";
    QTest::newRow("colour dialog") << "colour";
  }
  void boxesAndDialogsAreTransientForTheWindow() {
    QFETCH(QString, what);
    QString hint;
    const windowtest::WhenShown watch([] { return QApplication::activeModalWidget(); },
                                      [&](QWidget* shown) {
                                        QTest::qWait(100);  // mapped, its properties set
                                        QProcess xprop;
                                        xprop.start(QStringLiteral("xprop"), {"-id", QString::number(shown->winId()),
                                                                              "WM_TRANSIENT_FOR"});
                                        QVERIFY(xprop.waitForFinished(5000));
                                        hint = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
                                        static_cast<QDialog*>(shown)->reject();
                                      });
    if (what == "help") form->Aide1->trigger();
    if (what == "error") qtlayer::ShowError(QStringLiteral("Erreur"));
    if (what == "file") form->OpenDialog1->Execute();
    if (what == "colour") form->ColorDialog1->Execute();
    const QString expected = QStringLiteral("WM_TRANSIENT_FOR(WINDOW): window id # 0x%1").arg(form->winId(), 0, 16);
    QCOMPARE(hint, expected);
  }

  void escapeAfterAClickOnSolutionStopsTheRun() {
    const auto puzzle = windowtest::ReadGrid(QStringLiteral("small-10.sdk"));
    windowtest::LoadIntoWindow(*form, puzzle);
    form->pauseMs = 300;
    auto emptyCells = [&] {
      int count = 0;
      for (int n = 1; n <= mosalix::kCellCount; ++n) count += form->ReadCellText(n) == '\0';
      return count;
    };
    QCOMPARE(emptyCells(), 10);
    // The click starts the run; the Escape is typed once the run has placed
    // its first symbol (the timer ticks inside the run's event processing).
    const QPoint button = form->Button1->mapToGlobal(form->Button1->rect().center());
    QTimer watch;
    watch.setInterval(10);
    connect(&watch, &QTimer::timeout, [&] {
      if (form->Running() && emptyCells() < 10) {
        watch.stop();
        QProcess::startDetached(QStringLiteral("xdotool"), {"key", "Escape"});
      }
    });
    watch.start();
    Xdotool({"mousemove", QString::number(button.x()), QString::number(button.y()), "click", "1"});
    QTRY_VERIFY_WITH_TIMEOUT(formKeys == 1 && form->Button1->isEnabled() && !form->Running(), 10000);
    QVERIFY(mosalix::StopRequested);
    QCOMPARE(QApplication::focusWidget(), form->Client);
    // Stopped before the end: some of the ten cells are still empty.
    QVERIFY2(emptyCells() > 0 && emptyCells() < 10, qPrintable(QString::number(emptyCells())));
  }

  void escapeInACellDuringARunOnlyReachesTheCell() {
    const auto puzzle = windowtest::ReadGrid(QStringLiteral("small-10.sdk"));
    windowtest::LoadIntoWindow(*form, puzzle);
    form->pauseMs = 150;
    QString cellKeys;
    bool runningAtKey = false;
    form->Cell(3)->onKeyPress = [&](QObject*, QChar& key) {
      runningAtKey = form->Running();
      cellKeys += key;
      key = QChar();
    };
    const QPoint button = form->Button1->mapToGlobal(form->Button1->rect().center());
    const QPoint cell = OnScreen(CellRect(3).center());
    QVERIFY(QProcess::startDetached(
        QStringLiteral("xdotool"), {"mousemove", QString::number(button.x()), QString::number(button.y()), "click", "1",
                                    "sleep", "0.3", "mousemove", QString::number(cell.x()), QString::number(cell.y()),
                                    "click", "1", "sleep", "0.2", "key", "Escape"}));
    QTRY_VERIFY_WITH_TIMEOUT(cellKeys == QStringLiteral("\x1b"), 10000);
    QVERIFY(runningAtKey);
    QTRY_VERIFY_WITH_TIMEOUT(form->Button1->isEnabled() && !form->Running(), 10000);
    QCOMPARE(formKeys, 0);
    QVERIFY(!mosalix::StopRequested);
    for (int n = 1; n <= mosalix::kCellCount; ++n) QVERIFY(form->ReadCellText(n) != '\0');
  }
};

namespace {

// Run as a separate program by longPrimarySelectionIsRefusedWithOneBeep: holds
// a primary selection of `bytes` characters (lines of symbols) until killed.
int OwnPrimarySelection(int bytes) {
  const QString line = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ\n");
  QString text;
  text.reserve(bytes);
  while (text.size() < bytes) text += line;
  text.truncate(bytes);
  QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
  std::puts("ready");
  std::fflush(stdout);
  return QCoreApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  qtlayer::Application app(argc, argv);
  if (argc == 3 && std::strcmp(argv[1], "--own-primary-selection") == 0) return OwnPrimarySelection(std::atoi(argv[2]));
  QApplication::setQuitOnLastWindowClosed(false);
  WindowX11Test test;
  return QTest::qExec(&test, argc, argv);
}

#include "window_x11_test.moc"
