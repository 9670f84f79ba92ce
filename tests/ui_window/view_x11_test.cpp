// What the window shows beside the cells, on a real X server (Xvfb at the
// screen size the test command gives) with real input (xdotool): the window
// inside the screen's available area at start, the zoom keys, the candidates
// drawn in the cells (against the engine's free tables), the count of each
// symbol, the status line, the dark theme and the run's pace. Screenshots are
// left in the build folder as view_x11_*.png.
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "Application.h"
#include "BackgroundPicture.h"
#include "CellEdit.h"
#include "DarkTheme.h"
#include "HintPanel.h"
#include "NewPuzzleDialog.h"
#include "MessageBoxes.h"
#include "StatusArea.h"
#include "SymbolCounts.h"
#include "System.h"
#include "Unit3.h"
#include "WindowView.h"
#include "clock.h"
#include "free_tables.h"
#include "game.h"
#include "memory_grid.h"
#include "symbols.h"
#include "window_fixture.h"
#include "scripted_prompter.h"

// What the windows of these tests ask through their boxes and dialogs.
ScriptedPrompter prompts;

using windowtest::CellRect;

class ViewX11Test : public QObject {
  Q_OBJECT

  TForm3* form = nullptr;
  mosalix::game::SteadyClock steady;

  QImage GrabScreen() { return form->screen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32); }
  // The window's client area as the screen shows it, in the client area's
  // coordinates (scrolled, the part the scroll area shows only).
  QImage GrabClient() {
    const QPoint at = form->Client->mapToGlobal(QPoint(0, 0)) - form->screen()->geometry().topLeft();
    return GrabScreen().copy(QRect(at, form->Client->size()));
  }
  // The part of the client area on the screen, in its coordinates.
  QRect ShownPart() const {
    QWidget* parent = form->Client->parentWidget();
    if (parent == form) return form->Client->rect();
    return QRect(form->Client->mapFrom(parent, QPoint(0, 0)), parent->size());
  }
  static void Xdotool(const QStringList& arguments) {
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
  }
  void Key(const QString& key) { Xdotool({"key", "--clearmodifiers", key}); }
  void Settle() {
    QTest::qWait(150);
    QApplication::processEvents();
    // The window keeps the keys through every change of its layout, into
    // the scroll area and out of it: nothing here gives it back the input
    // focus (there is no window manager under Xvfb).
    QVERIFY(form->isActiveWindow());
  }
  QRect Available() const { return form->screen()->availableGeometry(); }
  void VerifyInsideScreen() {
    const QRect frame = form->frameGeometry();
    QVERIFY2(Available().contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                         .arg(frame.x())
                                                         .arg(frame.y())
                                                         .arg(frame.width())
                                                         .arg(frame.height())));
  }
  void Load(const char* name) { windowtest::LoadIntoWindow(*form, windowtest::ReadGrid(QString::fromLatin1(name))); }
  // The engine's candidates of cell n as a mask, from the free tables.
  static std::uint64_t EngineCandidates(const std::array<char, mosalix::kCellCount>& cells, int n) {
    mosalix::MemoryGrid grid;
    for (int m = 1; m <= mosalix::kCellCount; ++m) grid.WriteCellText(m, cells[m - 1]);
    mosalix::BuildFreeTables(grid);
    std::uint64_t mask = 0;
    for (char ch : mosalix::CellCandidates(n)) mask |= std::uint64_t{1} << (mosalix::SymbolIndex(ch) - 1);
    return mask;
  }

 private slots:
  void initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) QFAIL("xdotool is missing");
    prompts.message = [](const QString& text, bool) { QFAIL(qPrintable(text)); };
  }

  void init() {
    QSettings(QStringLiteral("mosalix"), QStringLiteral("mosalix")).clear();
    form = new TForm3;
    form->SetPrompter(&prompts);
    form->pauseMs = 0;
    form->AddViewCommands();
    form->show();
    form->activateWindow();  // no window manager under Xvfb
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QVERIFY(QTest::qWaitForWindowActive(form));
    QTest::qWait(200);
    form->Cell(1)->setFocus();
  }

  void cleanup() {
    delete form;
    form = nullptr;
    qtlayer::CellEdit::look = {};
  }

  void theWindowOpensInsideTheScreen() {
    VerifyInsideScreen();
    QCOMPARE(form->size(), QSize(696, 694 + form->menuBar()->height()));
    // Where it always opened when it fits there; on 768 lines it moves up.
    QCOMPARE(form->pos().x(), 328);
    if (138 + form->frameGeometry().height() <= Available().bottom() + 1) {
      QCOMPARE(form->pos().y(), 138);
    } else {
      QVERIFY(form->pos().y() < 138);
      QCOMPARE(form->frameGeometry().bottom(), Available().bottom());
    }
    // The button and the last row are on the screen.
    QVERIFY(Available().contains(form->Button1->mapToGlobal(form->Button1->rect().bottomRight())));
    QVERIFY(Available().contains(form->Cell(1296)->mapToGlobal(form->Cell(1296)->rect().bottomRight())));
  }

  void zoomKeysGrowTheWindowAndNormalSizeGivesItBack() {
    Load("singles-685.sdk");
    Settle();
    const QImage before = GrabClient();
    const QSize windowBefore = form->size();
    Key("ctrl+plus");
    Settle();
    Key("ctrl+equal");
    Settle();
    Key("ctrl+plus");
    Settle();
    QCOMPARE(form->View1->Zoom(), 1.75);
    QCOMPARE(form->Cell(1)->geometry(), QRect(QPoint(4, 4), QPoint(32, 31)));  // 2..18 and 2..17 at 1
    // Each edge scaled: cell 1296 spans 677..693 and 642..657 at 1.
    QCOMPARE(form->Cell(1296)->geometry(), QRect(QPoint(1185, 1124), QPoint(1214, 1151)));
    QCOMPARE(form->Button1->geometry(), QRect(544, 1164, 132, 44));
    QCOMPARE(form->Image1->size(), QSize(1211, 1148));
    QVERIFY(form->width() > windowBefore.width());
    QVERIFY(form->height() > windowBefore.height() || form->View1->Scrolls());
    VerifyInsideScreen();
    GrabScreen().save(QStringLiteral("view_x11_zoom175.png"));
    // Remembered for the next start.
    form->View1->Flush();
    QCOMPARE(QSettings(QStringLiteral("mosalix"), QStringLiteral("mosalix")).value("affichage/zoom").toDouble(), 1.75);

    Key("ctrl+0");
    Settle();
    QCOMPARE(form->View1->Zoom(), 1.0);
    QVERIFY(!form->View1->Scrolls());
    QCOMPARE(form->size(), QSize(696, 713 - 19 + form->menuBar()->height()));
    QCOMPARE(form->Client->geometry(), QRect(0, form->menuBar()->height(), 696, 694));
    QCOMPARE(form->Cell(1)->geometry(), CellRect(1));
    QCOMPARE(form->Button1->geometry(), QRect(311, 665, 75, 25));
    QCOMPARE(form->Button1->font().pixelSize(), 11);
    const QImage after = GrabClient();
    QCOMPARE(after.size(), before.size());
    int differ = 0;
    for (int y = 0; y < after.height(); ++y)
      for (int x = 0; x < after.width(); ++x) differ += after.pixel(x, y) != before.pixel(x, y);
    // The focused cell's caret may blink between the two.
    const QRect caretCell = form->Cell(1)->geometry();
    QVERIFY2(differ <= caretCell.width() * caretCell.height(), qPrintable(QString::number(differ)));

    // The picture at 4 is the table's lines at 4, sharp: only two colours.
    form->View1->SetZoom(4);
    Settle();
    QCOMPARE(form->Image1->size(), QSize(2768, 2624));
    QImage picture(form->Image1->size(), QImage::Format_RGB32);
    form->Image1->render(&picture);
    for (int x : {0, 100, 458, 459, 460, 1000, 2767})
      for (int y : {0, 300, 437, 438, 2000}) {
        const QRgb colour = picture.pixel(x, y);
        QVERIFY(colour == BackgroundPicture::kField || colour == BackgroundPicture::kLineColour);
      }
    // Vertical line 1 (x 112..114 at 1, the picture at x 3) covers x 460..471 at 4.
    QCOMPARE(picture.pixel(460 - 12, 300), BackgroundPicture::kLineColour);
    QCOMPARE(picture.pixel(471 - 12, 300), BackgroundPicture::kLineColour);
    QCOMPARE(picture.pixel(472 - 12, 300), BackgroundPicture::kField);
    QCOMPARE(picture.pixel(459 - 12, 300), BackgroundPicture::kField);
    VerifyInsideScreen();
    QVERIFY(form->View1->Scrolls());
    QVERIFY(form->width() <= Available().width() && form->height() <= Available().height());
    // Zoom out steps down, to 1 at most.
    Key("ctrl+minus");
    Settle();
    QCOMPARE(form->View1->Zoom(), 3.5);
    form->View1->SetZoom(form->View1->FitZoom());
    Settle();
    QVERIFY(!form->View1->Scrolls());
    VerifyInsideScreen();
  }

  void theZoomAndChoicesComeBackAtTheNextStart() {
    Key("ctrl+plus");
    Key("F6");
    Key("ctrl+3");
    Settle();
    QCOMPARE(form->View1->Zoom(), 1.25);
    delete form;  // as the program ends: what is not yet written is
    form = new TForm3;
    form->SetPrompter(&prompts);
    QCOMPARE(form->View1->Zoom(), 1.0);  // the window as made
    form->AddViewCommands();
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QVERIFY(QTest::qWaitForWindowActive(form));
    Settle();
    QCOMPARE(form->View1->Zoom(), 1.25);
    QVERIFY(form->View1->CandidatesShown());
    QCOMPARE(form->View1->PaceMs(), 20);
    QCOMPARE(form->Cell(1)->geometry().size(), QSize(21, 20));
    VerifyInsideScreen();
  }

  void candidatesShowEachEmptyCellsCandidates() {
    const auto cells = windowtest::ReadGrid(QStringLiteral("singles-685.sdk"));
    Load("singles-685.sdk");
    form->View1->SetZoom(2);
    Settle();
    Key("F6");
    Settle();
    QVERIFY(form->View1->CandidatesShown());
    int singles = 0;
    for (int n = 1; n <= mosalix::kCellCount; ++n) {
      const qtlayer::CellPencil& pencil = form->Cell(n)->Pencil();
      if (cells[n - 1] != '\0') {
        QCOMPARE(pencil.symbols, std::uint64_t{0});
        continue;
      }
      QCOMPARE(pencil.kind, qtlayer::CellPencil::Candidates);
      QCOMPARE(pencil.symbols, EngineCandidates(cells, n));
      singles += mosalix::BitCount(pencil.symbols) == 1;
    }
    QVERIFY(singles > 0);
    // A typed symbol: the candidates follow at once, in the cell's peers.
    int empty = 1;
    while (cells[empty - 1] != '\0') ++empty;
    const int symbol = mosalix::LowestBit(form->Cell(empty)->Pencil().symbols);
    form->Cell(empty)->setFocus();
    Settle();
    Key(QString(QChar::fromLatin1(mosalix::IndexSymbolChar(symbol))).toLower());
    QTRY_COMPARE(form->ReadCellText(empty), mosalix::IndexSymbolChar(symbol));
    Settle();
    auto now = cells;
    now[empty - 1] = mosalix::IndexSymbolChar(symbol);
    for (int n = 1; n <= mosalix::kCellCount; ++n)
      QCOMPARE(form->Cell(n)->Pencil().symbols, now[n - 1] ? std::uint64_t{0} : EngineCandidates(now, n));

    // On the screen: each candidate's place of the 6 x 6 pattern holds ink,
    // the others only the cell's background; a single stands out.
    const QImage client = GrabClient();
    client.save(QStringLiteral("view_x11_candidates200.png"));
    int checked = 0, singlesSeen = 0;
    for (int n = 1; n <= mosalix::kCellCount && (checked < 40 || singlesSeen == 0); ++n) {
      const std::uint64_t mask = form->Cell(n)->Pencil().symbols;
      const QRect cell = form->Cell(n)->geometry();  // 34 x 32 at 2
      // Only the cells the scroll area shows whole.
      if (mask == 0 || n == empty || !ShownPart().contains(cell)) continue;
      const int line = 1;  // the pattern leaves the cell's outermost line
      const QRect area = QRect(0, 0, cell.width(), cell.height()).adjusted(line, line, -line, -line);
      const int pw = area.width() / 6, ph = area.height() / 6;
      const int left = area.left() + (area.width() - 6 * pw) / 2, top = area.top() + (area.height() - 6 * ph) / 2;
      const QColor background = form->Cell(n)->Background();
      if (checked == 0)
        client.copy(cell).scaled(cell.size() * 10).save(QStringLiteral("view_x11_candidates_cell.png"));
      for (int s = 0; s < 36; ++s) {
        // A glyph's antialiased edge may reach its neighbour's border: an
        // empty place is judged inside its border only.
        bool ink = false;
        const bool set = (mask >> s) & 1;
        for (int y = set ? 0 : 1; y < (set ? ph : ph - 1); ++y)
          for (int x = set ? 0 : 1; x < (set ? pw : pw - 1); ++x) {
            const QPoint in(left + (s % 6) * pw + x, top + (s / 6) * ph + y);
            // The pattern reaches over the cell's inner edge line (2 pixels
            // at 2), which is not ink.
            if (!QRect(4, 4, cell.width() - 8, cell.height() - 8).contains(in)) continue;
            ink = ink || QColor(client.pixel(cell.topLeft() + in)) != background;
          }
        if (mosalix::BitCount(mask) == 1) continue;  // the ring runs through the outer places
        QVERIFY2(ink == set, qPrintable(QStringLiteral("case %1, symbole %2, candidat %3").arg(n).arg(s).arg(set)));
      }
      if (mosalix::BitCount(mask) == 1) {
        // Its edge in the single's green, its one symbol in green too.
        QCOMPARE(client.pixel(cell.topLeft() + QPoint(cell.width() / 2, 1)), qtlayer::CellEdit::look.single);
        QCOMPARE(client.pixel(cell.topLeft() + QPoint(1, cell.height() / 2)), qtlayer::CellEdit::look.single);
        const int s = mosalix::LowestBit(mask);
        int green = 0;
        for (int y = 0; y < ph; ++y)
          for (int x = 0; x < pw; ++x) {
            const QPoint in(left + (s % 6) * pw + x, top + (s / 6) * ph + y);
            if (!QRect(4, 4, cell.width() - 8, cell.height() - 8).contains(in)) continue;
            const QColor c(client.pixel(cell.topLeft() + in));
            green += c.green() - c.red() > 60 && c.green() - c.blue() > 60;
          }
        QVERIFY(green > 0);
        ++singlesSeen;
      }
      ++checked;
    }
    QVERIFY(checked >= 40);
    QVERIFY(singlesSeen > 0);

    // Hidden again: nothing drawn.
    Key("F6");
    Settle();
    for (int n = 1; n <= mosalix::kCellCount; ++n) QCOMPARE(form->Cell(n)->Pencil().symbols, std::uint64_t{0});
  }

  void candidatesLeaveOutWhatAnAppliedHintStruck() {
    // A puzzle that needs locked candidates: singles first, then hints until
    // one strikes candidates.
    prompts.newPuzzle = [](NewPuzzleDialog& dialog) {
      dialog.Level = mosalix::puzzle::Level::Moyen;
      dialog.Seed = 404;
      return true;
    };
    form->Nouvelle1->trigger();
    prompts.newPuzzle = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(form->Givens() != mosalix::puzzle::Cells{}, 30000);
    form->activateWindow();
    Settle();
    form->pauseMs = 0;
    form->Button1Click(form->Button1);
    Key("F6");
    Settle();
    bool struck = false;
    for (int i = 0; i < 40 && !struck; ++i) {
      form->Indice1->trigger();
      QTRY_VERIFY_WITH_TIMEOUT(form->Shown(), 20000);
      if (!form->Shown()->step) break;
      form->Appliquer1->trigger();
      Settle();
      for (std::uint64_t m : form->Struck()) struck = struck || m != 0;
    }
    QVERIFY(struck);
    const auto cells = form->CellTextsNow();
    std::array<char, mosalix::kCellCount> now{};
    std::copy(cells.begin(), cells.end(), now.begin());
    int left = 0;
    for (int n = 1; n <= mosalix::kCellCount; ++n) {
      if (now[n - 1] != '\0') continue;
      const std::uint64_t expected = EngineCandidates(now, n) & ~form->Struck()[n - 1];
      QCOMPARE(form->Cell(n)->Pencil().symbols, expected);
      left += (EngineCandidates(now, n) & form->Struck()[n - 1]) != 0;
    }
    QVERIFY(left > 0);
  }

  void countsMatchTheGridAndAClickHighlights() {
    Load("singles-685.sdk");
    Key("F7");
    Settle();
    SymbolCounts* counts = form->View1->Counts();
    QVERIFY(counts && counts->isVisible());
    std::array<int, 36> expected{};
    for (int n = 1; n <= mosalix::kCellCount; ++n)
      if (const int s = mosalix::SymbolIndex(form->ReadCellText(n)) - 1; s >= 0) ++expected[s];
    QCOMPARE(counts->Counts(), expected);
    // Under the grid, the window grown by the strip.
    QCOMPARE(counts->geometry().top(), 694);
    QCOMPARE(form->Client->height(), 694 + SymbolCounts::HeightAt(1));
    VerifyInsideScreen();
    const QPoint at = counts->mapToGlobal(counts->Place(10).center());
    Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    QTRY_COMPARE(form->Highlighted(), 10);
    Settle();
    GrabClient().save(QStringLiteral("view_x11_counts.png"));
    // A complete symbol is marked: fill every row with the same symbol's
    // places of a solved grid.
    const auto solution = windowtest::ReadGrid(QStringLiteral("singles-685.solution.sdk"));
    windowtest::LoadIntoWindow(*form, solution);
    Settle();
    for (int s = 0; s < 36; ++s) QCOMPARE(counts->Counts()[s], 36);
    const QImage strip = GrabClient().copy(counts->geometry());
    QCOMPARE(strip.pixel(counts->Place(3).left() + 3, 3), SymbolCounts::kComplete);
    Key("F7");
    Settle();
    QVERIFY(!counts->isVisible());
    QCOMPARE(form->Client->height(), 694);
  }

  void statusLineAndPanelGoUnderTheGrid() {
    QCOMPARE(form->View1->Status(), nullptr);
    form->ShowStatus(QStringLiteral("7 ne peut pas aller en L3C5."));
    Settle();
    StatusArea* status = form->View1->Status();
    QVERIFY(status && status->isVisible());
    QCOMPARE(status->Message(), QStringLiteral("7 ne peut pas aller en L3C5."));
    QCOMPARE(status->geometry().top(), 694);
    QCOMPARE(form->Client->height(), 694 + StatusArea::HeightAt(1));
    VerifyInsideScreen();
    // A hint's panel, under the grid, above the status line.
    Load("singles-685.sdk");
    form->Indice1->trigger();
    QTRY_VERIFY(form->HintPanel1 && form->HintPanel1->isVisible());
    Settle();
    const QRect panel = form->HintPanel1->geometry();
    QVERIFY(panel.top() >= 694);
    QVERIFY(status->geometry().top() >= panel.bottom());
    for (int n = 1; n <= mosalix::kCellCount; ++n) QVERIFY(!panel.intersects(form->Cell(n)->geometry()));
    VerifyInsideScreen();
    // The next change takes the panel away; the window shrinks back.
    form->ClearHighlights();
    Settle();
    QVERIFY(!form->HintPanel1->isVisible());
    QCOMPARE(form->Client->height(), 694 + StatusArea::HeightAt(1));
  }

  void notesDrawnApartFromCandidatesAndUndone() {
    form->AddGameCommands();
    Load("singles-685.sdk");
    const auto cells = windowtest::ReadGrid(QStringLiteral("singles-685.sdk"));
    form->View1->SetZoom(2);
    form->View1->ShowCandidates(true);
    Settle();
    int empty = 1;
    while (cells[empty - 1] != '\0') ++empty;
    const std::uint64_t candidates = form->Cell(empty)->Pencil().symbols;
    form->Cell(empty)->setFocus();
    Settle();
    // Note mode, then two symbols typed: notes, not placements.
    Key("Insert");
    QTRY_VERIFY(form->Notes1->isChecked());
    Key("a");
    Key("z");
    QTRY_COMPARE(form->Cell(empty)->Pencil().kind, qtlayer::CellPencil::Notes);
    QCOMPARE(form->ReadCellText(empty), '\0');
    const std::uint64_t written = (std::uint64_t{1} << 10) | (std::uint64_t{1} << 35);
    QCOMPARE(form->Cell(empty)->Pencil().symbols, written);
    Settle();
    // Drawn in the notes' colour, in the places of A (row 1, column 4) and
    // Z (row 5, column 5); the other cells keep their candidates.
    const QImage client = GrabClient();
    client.save(QStringLiteral("view_x11_notes200.png"));
    const QRect cell = form->Cell(empty)->geometry();
    const int pw = (cell.width() - 2) / 6, ph = (cell.height() - 2) / 6;
    auto inkOf = [&](int s) {
      int count = 0;
      const QRect place(cell.left() + 1 + (cell.width() - 2 - 6 * pw) / 2 + (s % 6) * pw,
                        cell.top() + 1 + (cell.height() - 2 - 6 * ph) / 2 + (s / 6) * ph, pw, ph);
      for (int y = place.top(); y <= place.bottom(); ++y)
        for (int x = place.left(); x <= place.right(); ++x) {
          // The notes' blue, blended with the cell's white at a glyph's
          // edge; the candidates' grey has as much red as blue.
          const QColor c(client.pixel(x, y));
          count += c.blue() - c.red() > 60;
        }
      return count;
    };
    QVERIFY(inkOf(10) > 0);
    QVERIFY(inkOf(35) > 0);
    QCOMPARE(inkOf(mosalix::LowestBit(candidates & ~written)), 0);
    int other = empty + 1;
    while (cells[other - 1] != '\0') ++other;
    QCOMPARE(form->Cell(other)->Pencil().kind, qtlayer::CellPencil::Candidates);
    // Taken back, the cell shows its candidates again.
    Key("ctrl+z");
    Key("ctrl+z");
    QTRY_COMPARE(form->Cell(empty)->Pencil().kind, qtlayer::CellPencil::Candidates);
    QCOMPARE(form->Cell(empty)->Pencil().symbols, candidates);
    Key("Insert");
    QTRY_VERIFY(!form->Notes1->isChecked());
  }

  void theClockIsTheGamesTime() {
    mosalix::game::ManualClock clock;
    form->SetClock(clock);
    QVERIFY(form->View1->Horloge1->isEnabled());
    Key("F8");
    Settle();
    StatusArea* status = form->View1->Status();
    QVERIFY(status && status->isVisible());
    const std::int64_t start = form->Game().ElapsedMs();
    clock.now += 65 * 1000;
    QTRY_COMPARE_WITH_TIMEOUT(status->Clock(),
                              QStringLiteral("Temps de jeu : ") +
                                  QString::fromStdString(mosalix::game::Game::ElapsedText(start + 65 * 1000)),
                              3000);
    VerifyInsideScreen();
    // Hidden again: the line keeps no clock.
    Key("F8");
    Settle();
    QCOMPARE(status->Clock(), QString());
    form->SetClock(steady);  // the manual clock goes with this test
  }

  void darkThemeAndPace() {
    const QImage light = GrabClient();
    Key("F9");
    Settle();
    QVERIFY(form->View1->Dark());
    const QImage dark = GrabClient();
    dark.save(QStringLiteral("view_x11_dark.png"));
    const QPoint inside = CellRect(2).center();
    QCOMPARE(QColor(light.pixel(inside)), qtlayer::WindowBackground());
    QCOMPARE(dark.pixel(inside), dark_theme::kCell);
    QCOMPARE(dark.pixel(QPoint(3 + 200, 2 + 108)), dark_theme::kLines);  // horizontal line 1
    QCOMPARE(dark.pixel(QPoint(19, 50)), dark_theme::kField);  // between columns 1 and 2
    // The run's eleven colours stay distinguishable.
    const mosalix::Rgb run[] = {0x0000FF, 0xC0DCC0, 0xFFD1A4, 0xFFCACA, 0x00FFFF, 0x808000,
                                0xFFFF00, 0x008000, 0x00FF00, 0x800080, 0xA6CAF0};
    std::vector<QColor> mapped;
    for (mosalix::Rgb c : run) mapped.push_back(dark_theme::Background(QColor::fromRgb(0xFF000000u | c)));
    for (std::size_t i = 0; i < mapped.size(); ++i)
      for (std::size_t j = i + 1; j < mapped.size(); ++j) {
        const int d = std::abs(mapped[i].red() - mapped[j].red()) + std::abs(mapped[i].green() - mapped[j].green()) +
                      std::abs(mapped[i].blue() - mapped[j].blue());
        QVERIFY2(d >= 60, qPrintable(QStringLiteral("%1 / %2").arg(i).arg(j)));
      }
    Key("F9");
    Settle();
    QCOMPARE(QColor(GrabClient().pixel(inside)), qtlayer::WindowBackground());

    // The run's pace: 500 ms by default, the others by their keys.
    QCOMPARE(form->View1->PaceMs(), -1);
    QVERIFY(form->View1->Paces[0]->isChecked());
    Key("ctrl+4");
    Settle();
    QCOMPARE(form->View1->PaceMs(), 0);
    Key("ctrl+2");
    Settle();
    QCOMPARE(form->View1->PaceMs(), 100);
    QVERIFY(form->View1->Paces[1]->isChecked() && !form->View1->Paces[0]->isChecked());
  }
};

int main(int argc, char** argv) {
  // The choices the window remembers go to a folder of the test's own.
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  qtlayer::Application app(argc, argv);
  qtlayer::InstallFrenchTranslations();
  QApplication::setQuitOnLastWindowClosed(false);
  ViewX11Test test;
  return QTest::qExec(&test, argc, argv);
}

#include "view_x11_test.moc"
