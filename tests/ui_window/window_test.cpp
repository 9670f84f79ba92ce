// The main window on Qt's offscreen platform: layout, start state, wiring,
// focus rules, the cells' key path, the picture, a solution run on the real
// cells, the error report, closing during a run, dialogs and boxes.
#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <csignal>
#include <set>
#include <stdexcept>
#include <vector>

#include "Application.h"
#include "ApplicationTitle.h"
#include "CellEdit.h"
#include "Dialogs.h"
#include "MessageBoxes.h"
#include "System.h"
#include "Unit3.h"
#include "solver.h"
#include "symbols.h"
#include "window_fixture.h"
#include "EndSignals.h"
#include "scripted_prompter.h"

// What the windows of these tests ask through their boxes and dialogs.
ScriptedPrompter prompts;

using windowtest::CellRect;

namespace {

struct Call {
  std::string handler;
  QObject* sender;
};

// Records what reaches a cell's key handler; `answer` decides what the
// handler gives back for each character.
struct KeyRecorder {
  QString seen;
  std::function<QChar(QChar)> answer = [](QChar ch) { return ch; };
  void Attach(qtlayer::CellEdit* cell) {
    cell->onKeyPress = [this](QObject*, QChar& key) {
      seen += key;
      key = answer(key);
    };
  }
};

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT

  TForm3* form = nullptr;
  std::vector<Call> calls;
  int formKeys = 0;  // characters that reached the window's key handler

  void ShowAndActivate() {
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form));
  }

 private slots:
  void init() {
    form = new TForm3;
    form->SetPrompter(&prompts);
    calls.clear();
    formKeys = 0;
    form->traceHandler = [this](const char* handler, QObject* sender) {
      calls.push_back({handler, sender});
      if (std::string(handler) == "FormKeyPress") ++formKeys;
    };
    form->pauseMs = 0;
    mosalix::StopRequested = false;
    prompts.message = nullptr;
    prompts.file = nullptr;
    prompts.colour = nullptr;
  }

  void cleanup() {
    delete form;
    form = nullptr;
    prompts.message = nullptr;
    prompts.file = nullptr;
    prompts.colour = nullptr;
  }

  // ------------------------------------------------------------ layout

  void cellPositions_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<QPoint>("topLeft");
    QTest::newRow("Edit1") << 1 << QPoint(2, 2);
    QTest::newRow("Edit6") << 6 << QPoint(97, 2);
    QTest::newRow("Edit7 (next box)") << 7 << QPoint(118, 2);
    QTest::newRow("Edit36") << 36 << QPoint(677, 2);
    QTest::newRow("Edit37") << 37 << QPoint(2, 20);
    QTest::newRow("Edit217 (next band)") << 217 << QPoint(2, 112);
    QTest::newRow("Edit1261") << 1261 << QPoint(2, 642);
    QTest::newRow("Edit1296") << 1296 << QPoint(677, 642);
  }
  void cellPositions() {
    QFETCH(int, n);
    QFETCH(QPoint, topLeft);
    qtlayer::CellEdit* cell = form->Cell(n);
    QCOMPARE(cell->parentWidget(), form->Client);
    QCOMPARE(cell->geometry(), QRect(topLeft, QSize(17, 16)));
  }

  void everyCellIsSeventeenBySixteenAndTheGridEndsAt693x657() {
    QRect covered;
    for (int n = 1; n <= mosalix::kCellCount; ++n) {
      QCOMPARE(form->Cell(n)->size(), QSize(17, 16));
      QCOMPARE(form->Cell(n)->geometry(), CellRect(n));
      covered |= form->Cell(n)->geometry();
    }
    QCOMPARE(covered, QRect(QPoint(2, 2), QPoint(693, 657)));
  }

  void windowFrameButtonAndPicture() {
    QCOMPARE(form->windowTitle(), QStringLiteral("Mosalix v1.8"));
    QCOMPARE(form->Client->size(), QSize(696, 694));
    QCOMPARE(form->centralWidget(), form->Client);
    ShowAndActivate();
    // Below the menu bar, which spans the window's width.
    QVERIFY(form->menuBar()->height() > 0);
    QCOMPARE(form->menuBar()->geometry(), QRect(0, 0, 696, form->menuBar()->height()));
    QCOMPARE(form->Client->geometry(), QRect(0, form->menuBar()->height(), 696, 694));
    QCOMPARE(form->size(), QSize(696, 694 + form->menuBar()->height()));
    QCOMPARE(form->minimumSize(), form->maximumSize());
    QCOMPARE(form->pos(), QPoint(328, 138));
    const Qt::WindowFlags flags = form->windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QCOMPARE(form->Client->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
    QVERIFY(form->Client->autoFillBackground());

    QCOMPARE(form->Button1->geometry(), QRect(311, 665, 75, 25));
    QCOMPARE(form->Button1->text(), QStringLiteral("Solution"));
    // The window's font, "MS Sans Serif" 8 point, or its stand-in.
    const QFontInfo buttonFace(form->Button1->font());
    QVERIFY2(buttonFace.family() == QStringLiteral("MS Sans Serif") ||
                 buttonFace.family() == QStringLiteral("Liberation Sans"),
             qPrintable(buttonFace.family()));
    QCOMPARE(buttonFace.pixelSize(), 11);
    QVERIFY(!buttonFace.bold());
    QVERIFY(!(form->Button1->focusPolicy() & Qt::TabFocus));
    QVERIFY(!form->Button1->isDefault());
    QVERIFY(form->Button1->isEnabled());

    QCOMPARE(form->Image1->geometry(), QRect(3, 2, 692, 656));
    // Beneath every control: the first child in stacking order.
    const QWidgetList stacked = form->Client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QCOMPARE(stacked.size(), mosalix::kCellCount + 2);
    QCOMPARE(stacked.front(), form->Image1);
    QVERIFY(form->Image1->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(form->Image1->focusPolicy(), Qt::NoFocus);
  }

  void iconIsAPieceOfGridInSixteenColours() {
    const QIcon icon = form->windowIcon();
    QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
    const QImage picture = icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(picture.size(), QSize(32, 32));
    std::set<QRgb> colours;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) colours.insert(picture.pixel(x, y));
    QVERIFY(colours.size() <= 16);
    // A yellow, a green, a cyan and a grey block, with black digits.
    QCOMPARE(picture.pixel(0, 0), QColor(Qt::yellow).rgb());
    QCOMPARE(picture.pixel(31, 0), QColor(Qt::green).rgb());
    QCOMPARE(picture.pixel(0, 31), QColor(Qt::cyan).rgb());
    QCOMPARE(picture.pixel(31, 31), QColor(0xC0, 0xC0, 0xC0).rgb());
    QVERIFY(colours.count(QColor(Qt::black).rgb()));
  }

  void pictureHasTheTablesPixels() {
    QImage shown(form->Image1->size(), QImage::Format_RGB32);
    shown.fill(Qt::black);
    form->Image1->render(&shown);
    int mismatches = 0;
    QString first;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        if (shown.pixel(x, y) != windowtest::ExpectedPicturePixel(x, y) && mismatches++ == 0)
          first = QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(shown.pixel(x, y), 8, 16);
    QVERIFY2(mismatches == 0, qPrintable(QString::number(mismatches) + " pixels differ, first " + first));
    // Spot checks that do not depend on the shared table: the step of the
    // fifth horizontal line and a line stopping short of the edge.
    QCOMPARE(shown.pixel(343, 550), windowtest::kRed);
    QCOMPARE(shown.pixel(349, 547), windowtest::kRed);
    QCOMPARE(shown.pixel(349, 550), windowtest::kField);
    QCOMPARE(shown.pixel(343, 547), windowtest::kField);
    QCOMPARE(shown.pixel(3, 438), windowtest::kField);
    QCOMPARE(shown.pixel(689, 328), windowtest::kField);
    QCOMPARE(shown.pixel(344, 0), windowtest::kField);
  }

  void cellSettings() {
    for (int n : {1, 2, 631, 1296}) {
      qtlayer::CellEdit* cell = form->Cell(n);
      QCOMPARE(cell->maxLength(), 1);
      const QFontInfo face(cell->font());
      QVERIFY2(face.family() == QStringLiteral("Liberation Sans") || face.family() == QStringLiteral("Arial"),
               qPrintable(face.family()));
      QVERIFY(face.bold());
      QCOMPARE(face.pixelSize(), 11);
      QCOMPARE(cell->font().family(), QStringLiteral("Arial"));
      QCOMPARE(cell->layoutDirection(), Qt::LeftToRight);
      QVERIFY(cell->hasMouseTracking());
      QVERIFY(cell->toolTip().isEmpty());
      QCOMPARE(cell->popupMenu, form->PopupMenu1);
      QVERIFY(cell->focusPolicy() & Qt::TabFocus);
      QCOMPARE(cell->Background(), qtlayer::WindowBackground());
      QCOMPARE(cell->SymbolColour(), qtlayer::WindowText());
      QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(cell);
      QVERIFY(seen);
      QCOMPARE(seen->role(), QAccessible::EditableText);
      QCOMPARE(seen->text(QAccessible::Value), cell->text());
    }
  }

  void startGridIsTheDiagonal() {
    int filled = 0;
    for (int n = 1; n <= mosalix::kCellCount; ++n) {
      const int r = mosalix::RowOf(n);
      const char expected = mosalix::ColumnOf(n) == r ? mosalix::Symbols[r] : '\0';
      QCOMPARE(form->ReadCellText(n), expected);
      filled += expected != '\0';
    }
    QCOMPARE(filled, 36);
    QCOMPARE(form->Cell(1)->text(), QStringLiteral("0"));
    QCOMPARE(form->Cell(334)->text(), QStringLiteral("9"));
    QCOMPARE(form->Cell(371)->text(), QStringLiteral("A"));
    QCOMPARE(form->Cell(1296)->text(), QStringLiteral("Z"));
  }

  void startFocusIsEdit1WithItsZeroSelected() {
    ShowAndActivate();
    QCOMPARE(QApplication::focusWidget(), form->Cell(1));
    QCOMPARE(form->Cell(1)->selectedText(), QStringLiteral("0"));
  }

  void menusAsLaidOut() {
    const QList<QAction*> bar = form->MainMenu1->actions();
    // The first three menus, then "Grille": the grid on paper, the engine's commands.
    QCOMPARE(bar.size(), 4);
    QCOMPARE(bar[0]->menu(), form->fichier1);
    QCOMPARE(bar[1]->menu(), form->N1);
    QCOMPARE(bar[2]->menu(), form->Test);
    QCOMPARE(bar[3]->menu(), form->Grille1);
    QCOMPARE(form->Grille1->title(), QStringLiteral("Grille"));
    QCOMPARE(form->fichier1->title(), QStringLiteral("fichier"));
    QCOMPARE(form->N1->title(), QStringLiteral("?"));
    QCOMPARE(form->Test->title(), QStringLiteral("Test"));
    auto captions = [](QMenu* menu) {
      QStringList list;
      for (QAction* item : menu->actions()) list << item->text();
      return list;
    };
    QCOMPARE(captions(form->fichier1), (QStringList{"Ouvrir", "Enregistrer", "init"}));
    QCOMPARE(captions(form->N1), (QStringList{"Aide", "Credit"}));
    QCOMPARE(captions(form->Test), (QStringList{"T0", "T1", "T2", "T3", "T4"}));
    // "Couleur" first; the grid's items after it.
    QCOMPARE(captions(form->PopupMenu1).first(), QStringLiteral("Couleur"));
    QCOMPARE(captions(form->Grille1),
             (QStringList{"Imprimer…", "Exporter en PDF…", "Nouvelle grille…", "Vérifier", "Indice",
                          "Appliquer l'indice", "Résoudre", "Annuler\tCtrl+Z", "Rétablir\tCtrl+Maj+Z"}));
    QCOMPARE(form->Grille1->actions(),
             (QList<QAction*>{form->Imprimer1, form->ExporterPDF1, form->Nouvelle1, form->Verifier1, form->Indice1,
                              form->Appliquer1, form->Resoudre1, form->Annuler1, form->Retablir1}));
    QCOMPARE(captions(form->PopupMenu1),
             (QStringList{"Couleur", "Surligner", "Annuler\tCtrl+Z", "Rétablir\tCtrl+Maj+Z"}));
    QCOMPARE(form->fichier1->actions(), (QList<QAction*>{form->Ouvrir1, form->Enregistrer1, form->init1}));
    QCOMPARE(form->N1->actions(), (QList<QAction*>{form->Aide1, form->Credit1}));
    QCOMPARE(form->Test->actions(), (QList<QAction*>{form->test0, form->test1, form->test2, form->test3, form->test4}));
    QCOMPARE(form->PopupMenu1->actions(),
             (QList<QAction*>{form->Couleur1, form->Surligner1, form->Annuler1, form->Retablir1}));

    // No accelerator characters, shortcuts or separators anywhere.
    for (QAction* item : form->findChildren<QAction*>()) {
      QVERIFY2(!item->text().contains(QLatin1Char('&')), qPrintable(item->text()));
      QVERIFY2(item->shortcuts().isEmpty(), qPrintable(item->text()));
      QVERIFY(!item->isSeparator());
    }
    for (QMenu* menu : {form->fichier1, form->N1, form->Test, form->Grille1})
      QVERIFY(!menu->title().contains(QLatin1Char('&')));

    // Switches: T0 off, T1..T4 on, independent check marks.
    const QList<QAction*> switches{form->test0, form->test1, form->test2, form->test3, form->test4};
    for (int i = 0; i < 5; ++i) {
      QVERIFY(switches[i]->isCheckable());
      QCOMPARE(switches[i]->isChecked(), i != 0);
      QCOMPARE(form->ReadSwitch(static_cast<mosalix::Switch>(i)), i != 0);
      QVERIFY(switches[i]->actionGroup() == nullptr);
    }
    form->test2->setChecked(false);
    QVERIFY(!form->ReadSwitch(mosalix::Switch::T2));
    QVERIFY(form->ReadSwitch(mosalix::Switch::T3));
  }

  void findCellMatchesTheDirectIndex() {
    std::set<QObject*> distinct;
    for (int n = 1; n <= mosalix::kCellCount; ++n) {
      qtlayer::CellEdit* found = form->FindCell(n);
      QCOMPARE(found, form->Cell(n));
      QCOMPARE(found->objectName(), QStringLiteral("Edit%1").arg(n));
      distinct.insert(found);
    }
    QCOMPARE(int(distinct.size()), mosalix::kCellCount);
  }

  // ------------------------------------------------------------ wiring

  void menuItemsCallTheirHandlersWithTheItem_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("handler");
    QTest::newRow("Ouvrir") << "Ouvrir1"
                            << "Ouvrir1Click";
    QTest::newRow("Enregistrer") << "Enregistrer1"
                                 << "Enregistrer1Click";
    QTest::newRow("init") << "init1"
                          << "init1Click";
    QTest::newRow("Aide") << "Aide1"
                          << "Aide1Click";
    QTest::newRow("Credit") << "Credit1"
                            << "Credit1Click";
    QTest::newRow("T0") << "test0"
                        << "test4Click";
    QTest::newRow("T1") << "test1"
                        << "test4Click";
    QTest::newRow("T2") << "test2"
                        << "test4Click";
    QTest::newRow("T3") << "test3"
                        << "test4Click";
    QTest::newRow("T4") << "test4"
                        << "test4Click";
    QTest::newRow("Couleur") << "Couleur1"
                             << "Couleur1Click";
  }
  void menuItemsCallTheirHandlersWithTheItem() {
    QFETCH(QString, item);
    QFETCH(QString, handler);
    // Whatever the commands show is answered at once.
    prompts.message = [](const QString&, bool) {};
    prompts.file = [](qtlayer::FileDialog&) { return false; };
    prompts.colour = [](qtlayer::ColorDialog&) { return false; };
    form->Cell(5)->setFocus();
    QAction* action = form->findChild<QAction*>(item);
    QVERIFY(action);
    const bool checkedBefore = action->isChecked();
    bool checkedAtHandler = !checkedBefore;
    form->traceHandler = [&](const char* name, QObject* sender) {
      calls.push_back({name, sender});
      checkedAtHandler = action->isChecked();
    };
    action->trigger();
    QCOMPARE(int(calls.size()), 1);
    QCOMPARE(QString::fromStdString(calls[0].handler), handler);
    QCOMPARE(calls[0].sender, static_cast<QObject*>(action));
    // Qt flips a checkable item before reporting the click; the handler must
    // find the mark as it was, since toggling it is the handler's business.
    QCOMPARE(checkedAtHandler, checkedBefore);
  }

  void cellEventsReachTheSharedHandlersWithTheCell() {
    qtlayer::CellEdit* cell = form->Cell(700);
    QPoint movedTo;
    cell->onMouseMove = [&, wired = cell->onMouseMove](QObject* sender, Qt::KeyboardModifiers shift, int x, int y) {
      movedTo = QPoint(x, y);
      wired(sender, shift, x, y);
    };
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 6), cell->mapToGlobal(QPointF(5, 6)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(cell, &move);
    QCOMPARE(movedTo, QPoint(5, 6));
    QTest::keyClick(cell, Qt::Key_Q);
    QCOMPARE(int(calls.size()), 2);
    QCOMPARE(calls[0].handler, std::string("FormMouseMove"));
    QCOMPARE(calls[0].sender, static_cast<QObject*>(cell));
    QCOMPARE(calls[1].handler, std::string("EditKeyPress"));
    QCOMPARE(calls[1].sender, static_cast<QObject*>(cell));
  }

  // ------------------------------------------------------------ focus

  void tabWalksTheCellsInNumberOrderAndWraps() {
    ShowAndActivate();
    for (int n = 1; n <= mosalix::kCellCount; ++n) {
      QCOMPARE(QApplication::focusWidget(), form->Cell(n));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(QApplication::focusWidget(), form->Cell(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), form->Cell(1296));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), form->Cell(1295));
    QCOMPARE(formKeys, 0);
  }

  void tabFromTheWindowGoesToACell() {
    ShowAndActivate();
    form->Client->setFocus();
    QCOMPARE(QApplication::focusWidget(), form->Client);
    QTest::keyClick(form->Client, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->Cell(1));
    QCOMPARE(formKeys, 0);
  }

  void buttonTakesTheFocusFromAClickAndHandsItToTheWindowWhenDisabled() {
    ShowAndActivate();
    QTest::mouseClick(form->Button1, Qt::RightButton);
    QCOMPARE(QApplication::focusWidget(), form->Cell(1));
    QVERIFY(calls.empty());
    QTest::mousePress(form->Button1, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), form->Button1);
    // The run disables the button: the focus goes to the window, not to the
    // next control, and stays there after the run.
    QTest::mouseRelease(form->Button1, Qt::LeftButton);
    QCOMPARE(calls.front().handler, std::string("Button1Click"));
    QCOMPARE(QApplication::focusWidget(), form->Client);
    QVERIFY(form->Button1->isEnabled());
    QTest::keyClick(form->Client, Qt::Key_Escape);
    QCOMPARE(formKeys, 1);
    QCOMPARE(calls.back().sender, static_cast<QObject*>(form->Client));
  }

  void disablingAButtonWithoutTheFocusLeavesTheFocus() {
    ShowAndActivate();
    form->Cell(40)->setFocus();
    form->SetSolutionEnabled(false);
    QCOMPARE(QApplication::focusWidget(), form->Cell(40));
    QVERIFY(!form->Button1->isEnabled());
    form->SetSolutionEnabled(true);
    QCOMPARE(QApplication::focusWidget(), form->Cell(40));
    form->Button1->setFocus(Qt::MouseFocusReason);
    form->SetSolutionEnabled(false);
    QCOMPARE(QApplication::focusWidget(), form->Client);
  }

  void noKeyTypedIntoACellOrTheButtonReachesTheWindow_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("letter") << int(Qt::Key_A) << int(Qt::NoModifier);
    QTest::newRow("F5") << int(Qt::Key_F5) << int(Qt::NoModifier);
    QTest::newRow("Up") << int(Qt::Key_Up) << int(Qt::NoModifier);
    QTest::newRow("Ctrl+Escape") << int(Qt::Key_Escape) << int(Qt::ControlModifier);
  }
  void noKeyTypedIntoACellOrTheButtonReachesTheWindow() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    ShowAndActivate();
    for (QWidget* target : {static_cast<QWidget*>(form->Cell(1)), static_cast<QWidget*>(form->Cell(99)),
                            static_cast<QWidget*>(form->Button1)}) {
      target->setFocus(Qt::MouseFocusReason);
      QCOMPARE(QApplication::focusWidget(), target);
      QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    }
    QCOMPARE(formKeys, 0);
  }

  void windowKeysGoToFormKeyPressAsCharacters() {
    ShowAndActivate();
    form->Client->setFocus();
    QString seen;
    form->Client->onKeyPress = [&](QObject* sender, QChar& key) {
      QCOMPARE(sender, static_cast<QObject*>(form->Client));
      seen += key;
    };
    QTest::keyClick(form->Client, Qt::Key_Escape);
    QTest::keyClick(form->Client, Qt::Key_A);
    QTest::keyClick(form->Client, Qt::Key_Left);  // no character
    QCOMPARE(seen, QStringLiteral("\x1b"
                                  "a"));
  }

  void selectionOnEntry_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("selectsAll");
    QTest::newRow("Tab") << "tab" << true;
    QTest::newRow("Shift+Tab") << "backtab" << true;
    QTest::newRow("set by the program") << "program" << true;
    QTest::newRow("right click") << "right" << true;
    QTest::newRow("left click") << "left" << false;
  }
  void selectionOnEntry() {
    QFETCH(QString, how);
    QFETCH(bool, selectsAll);
    ShowAndActivate();
    qtlayer::CellEdit* target = form->Cell(38);  // holds "1"
    form->Cell(how == "backtab" ? 39 : 37)->setFocus();
    form->Cell(38)->deselect();
    if (how == "tab") QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    if (how == "backtab") QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    if (how == "program") target->setFocus();
    if (how == "right") QTest::mouseClick(target, Qt::RightButton, {}, QPoint(12, 8));
    if (how == "left") QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(12, 8));
    QCOMPARE(QApplication::focusWidget(), target);
    QCOMPARE(target->selectedText(), selectsAll ? QStringLiteral("1") : QString());
  }

  // ------------------------------------------------------------ context menu

  void rightClickFocusesTheCellThenShowsCouleur() {
    ShowAndActivate();
    qtlayer::CellEdit* cell = form->Cell(40);
    QCOMPARE(QApplication::focusWidget(), form->Cell(1));
    QWidget* focusAtMenu = nullptr;
    QPoint menuAt;
    const windowtest::WhenShown watch1([] { return QApplication::activePopupWidget(); },
                                       [&](QWidget* popup) {
                                         focusAtMenu = QApplication::focusWidget();
                                         menuAt = popup->pos();
                                         QCOMPARE(popup, static_cast<QWidget*>(form->PopupMenu1));
                                         popup->close();
                                       });
    const QPoint inWindow = cell->mapTo(form, QPoint(6, 7));
    QTest::mouseClick(form->windowHandle(), Qt::RightButton, {}, inWindow);
    QTRY_VERIFY(focusAtMenu != nullptr);
    QCOMPARE(focusAtMenu, static_cast<QWidget*>(cell));
    QCOMPARE(menuAt, cell->mapToGlobal(QPoint(6, 7)));
  }

  void menuKeyShowsTheMenuAtTheCellsCorner() {
    ShowAndActivate();
    qtlayer::CellEdit* cell = form->Cell(40);
    cell->setFocus();
    QPoint menuAt;
    const windowtest::WhenShown watch2([] { return QApplication::activePopupWidget(); },
                                       [&](QWidget* popup) {
                                         menuAt = popup->pos();
                                         popup->close();
                                       });
    QTest::keyClick(cell, Qt::Key_Menu);
    QCOMPARE(menuAt, cell->mapToGlobal(QPoint(0, 0)));
    QCOMPARE(formKeys, 0);
  }

  // The menu key may reach the cell a second time while its menu is open
  // (as a key and as the platform's context-menu request): no second menu
  // opens inside the first.
  void menuKeyWhileTheMenuIsOpenOpensNoSecondMenu() {
    ShowAndActivate();
    qtlayer::CellEdit* cell = form->Cell(41);
    cell->setFocus();
    int shows = 0;
    QObject scope;  // ends the connection and the timer with this test
    connect(form->PopupMenu1, &QMenu::aboutToShow, &scope, [&] { ++shows; });
    const windowtest::WhenShown watch([] { return QApplication::activePopupWidget(); },
                                      [&](QWidget* popup) {
                                        // Closes a second menu, should one open, so
                                        // that the fault fails the test instead of
                                        // holding it.
                                        QTimer::singleShot(300, &scope, [] {
                                          if (QWidget* open = QApplication::activePopupWidget()) open->close();
                                        });
                                        QKeyEvent again(QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier);
                                        QApplication::sendEvent(cell, &again);
                                        QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(0, 0),
                                                                  cell->mapToGlobal(QPoint(0, 0)));
                                        QApplication::sendEvent(cell, &request);
                                        popup->close();
                                      });
    QTest::keyClick(cell, Qt::Key_Menu);
    QCOMPARE(shows, 1);
    QVERIFY(!form->PopupMenu1->isVisible());
  }

  void rightClickOutsideTheCellsShowsNoMenu_data() {
    QTest::addColumn<QPoint>("at");  // client-area coordinates
    QTest::newRow("picture in a box gap") << QPoint(116, 50);
    QTest::newRow("picture between two cells") << QPoint(20, 50);
    QTest::newRow("button") << QPoint(340, 675);
    QTest::newRow("background below the grid") << QPoint(100, 680);
  }
  void rightClickOutsideTheCellsShowsNoMenu() {
    QFETCH(QPoint, at);
    ShowAndActivate();
    bool shown = false;
    const windowtest::WhenShown watch3([] { return QApplication::activePopupWidget(); },
                                       [&](QWidget* popup) {
                                         shown = true;
                                         popup->close();
                                       });
    QTest::mouseClick(form->windowHandle(), Qt::RightButton, {}, form->Client->mapTo(form, at));
    QTest::qWait(100);
    QVERIFY(!shown);
    QCOMPARE(QApplication::focusWidget(), form->Cell(1));
  }

  // ------------------------------------------------------------ cell key path

  void keyPath_data() {
    QTest::addColumn<QString>("before");  // text, all selected
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("answer");  // "pass", "null", or the replacement
    QTest::addColumn<QString>("seen");
    QTest::addColumn<QString>("after");
    QTest::newRow("letter reaches the cell") << "" << int(Qt::Key_A) << 0 << "pass"
                                             << "a"
                                             << "a";
    QTest::newRow("replaced by the handler") << "" << int(Qt::Key_A) << 0 << "A"
                                             << "a"
                                             << "A";
    QTest::newRow("discarded by the handler") << "" << int(Qt::Key_5) << 0 << "null"
                                              << "5"
                                              << "";
    QTest::newRow("typed over the selection") << "7" << int(Qt::Key_8) << 0 << "pass"
                                              << "8"
                                              << "8";
    QTest::newRow("Backspace carries BS") << "7" << int(Qt::Key_Backspace) << 0 << "pass"
                                          << "\b"
                                          << "";
    QTest::newRow("Backspace discarded") << "7" << int(Qt::Key_Backspace) << 0 << "null"
                                         << "\b"
                                         << "7";
    QTest::newRow("Escape carries ESC") << "7" << int(Qt::Key_Escape) << 0 << "pass"
                                        << "\x1b"
                                        << "7";
    QTest::newRow("Enter carries CR") << "7" << int(Qt::Key_Return) << 0 << "pass"
                                      << "\r"
                                      << "7";
    QTest::newRow("Delete carries nothing") << "7" << int(Qt::Key_Delete) << 0 << "null"
                                            << ""
                                            << "";
    QTest::newRow("arrow carries nothing") << "7" << int(Qt::Key_Left) << 0 << "null"
                                           << ""
                                           << "7";
    QTest::newRow("Ctrl+letter is its control character") << "7" << int(Qt::Key_C) << int(Qt::ControlModifier) << "pass"
                                                          << "\x03"
                                                          << "7";
    QTest::newRow("Ctrl+digit carries nothing") << "" << int(Qt::Key_1) << int(Qt::ControlModifier) << "pass"
                                                << ""
                                                << "";
  }
  void keyPath() {
    QFETCH(QString, before);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, answer);
    QFETCH(QString, seen);
    QFETCH(QString, after);
    ShowAndActivate();
    qtlayer::CellEdit* cell = form->Cell(2);
    cell->setText(before);
    cell->setFocus();
    cell->selectAll();
    KeyRecorder recorder;
    recorder.answer = [answer](QChar ch) {
      if (answer == "pass") return ch;
      if (answer == "null") return QChar();
      return answer[0];
    };
    recorder.Attach(cell);
    QTest::keyClick(cell, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(recorder.seen, seen);
    QCOMPARE(cell->text(), after);
    QCOMPARE(formKeys, 0);
  }

  void undoAndRedoBringNothingBack() {
    qtlayer::CellEdit* cell = form->Cell(2);
    KeyRecorder recorder;
    recorder.Attach(cell);
    cell->setFocus();
    QTest::keyClick(cell, Qt::Key_A);
    QTest::keyClick(cell, Qt::Key_Backspace);
    QCOMPARE(cell->text(), QString());
    QTest::keyClick(cell, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(cell, Qt::Key_Backspace, Qt::AltModifier);
    QCOMPARE(cell->text(), QString());
    QTest::keyClick(cell, Qt::Key_B);
    QCOMPARE(cell->text(), QStringLiteral("b"));
    cell->selectAll();
    QTest::keyClick(cell, Qt::Key_Delete);
    QTest::keyClick(cell, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(cell, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(cell->text(), QString());
    QCOMPARE(recorder.seen, QStringLiteral("a\b\x1a"
                                           "b\x1a\x19"));
  }

  void aFullCellTakesNoSecondCharacter() {
    qtlayer::CellEdit* cell = form->Cell(2);
    KeyRecorder recorder;
    recorder.Attach(cell);
    cell->setFocus();
    QTest::keyClick(cell, Qt::Key_A);
    cell->deselect();
    cell->end(false);
    QTest::keyClick(cell, Qt::Key_B);
    QCOMPARE(recorder.seen, QStringLiteral("ab"));
    QCOMPARE(cell->text(), QStringLiteral("a"));
  }

  // Keys that bring no character, and control characters the handler lets
  // through, keep their editing meaning inside the cell.
  void editingKeys_data() {
    QTest::addColumn<QString>("before");  // the text, then the state below
    QTest::addColumn<QString>("state");   // "all" selected, or the cursor "start" or "end"
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("clipboard");  // was "old"
    QTest::newRow("Left from the end") << "7" << "end" << QStringList{"Left"} << "7" << "" << 0 << "old";
    QTest::newRow("Left collapses a selection to its start") << "7" << "all" << QStringList{"Left"} << "7" << "" << 0 << "old";
    QTest::newRow("Right collapses a selection to its end") << "7" << "all" << QStringList{"Right"} << "7" << "" << 1 << "old";
    QTest::newRow("Shift+Left selects the symbol") << "7" << "end" << QStringList{"Shift+Left"} << "7" << "7" << 0 << "old";
    QTest::newRow("Home, then Shift+End selects") << "7" << "end" << QStringList{"Home", "Shift+End"} << "7" << "7" << 1 << "old";
    QTest::newRow("Delete before the symbol removes it") << "7" << "start" << QStringList{"Del"} << "" << "" << 0 << "old";
    QTest::newRow("Delete after the symbol keeps it") << "7" << "end" << QStringList{"Del"} << "7" << "" << 1 << "old";
    QTest::newRow("Backspace before the symbol keeps it") << "7" << "start" << QStringList{"Backspace"} << "7" << "" << 0 << "old";
    QTest::newRow("typed into an empty cell") << "" << "end" << QStringList{"8"} << "8" << "" << 1 << "old";
    QTest::newRow("typed before the symbol of a full cell") << "7" << "start" << QStringList{"8"} << "7" << "" << 0 << "old";
    QTest::newRow("Ctrl+A let through selects") << "7" << "end" << QStringList{"Ctrl+A"} << "7" << "7" << 1 << "old";
    QTest::newRow("Ctrl+C let through copies") << "7" << "all" << QStringList{"Ctrl+C"} << "7" << "7" << 1 << "7";
    QTest::newRow("Ctrl+X let through cuts") << "7" << "all" << QStringList{"Ctrl+X"} << "" << "" << 0 << "7";
    QTest::newRow("Ctrl+C without a selection copies nothing") << "7" << "end" << QStringList{"Ctrl+C"} << "7" << "" << 1 << "old";
    QTest::newRow("Ctrl+Insert copies") << "7" << "all" << QStringList{"Ctrl+Ins"} << "7" << "7" << 1 << "7";
    QTest::newRow("Shift+Delete cuts") << "7" << "all" << QStringList{"Shift+Del"} << "" << "" << 0 << "7";
  }
  void editingKeys() {
    QFETCH(QString, before);
    QFETCH(QString, state);
    QFETCH(QStringList, keys);
    QFETCH(QString, after);
    QFETCH(QString, selected);
    QFETCH(int, cursor);
    QFETCH(QString, clipboard);
    ShowAndActivate();
    QApplication::clipboard()->setText(QStringLiteral("old"));
    qtlayer::CellEdit* cell = form->Cell(2);
    KeyRecorder recorder;  // lets every character through
    recorder.Attach(cell);
    cell->setText(before);
    cell->setFocus();
    if (state == "all") cell->selectAll();
    if (state == "start") cell->home(false);
    if (state == "end") cell->end(false);
    for (const QString& key : keys) QTest::keySequence(cell, QKeySequence(key));
    QCOMPARE(cell->text(), after);
    QCOMPARE(cell->selectedText(), selected);
    QCOMPARE(cell->cursorPosition(), cursor);
    QCOMPARE(QApplication::clipboard()->text(), clipboard);
    QCOMPARE(formKeys, 0);
  }

  void mouseSelectsInTheCell() {
    ShowAndActivate();
    qtlayer::CellEdit* cell = form->Cell(38);  // holds "1"
    cell->setFocus();
    auto send = [&](QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons held,
                    Qt::KeyboardModifiers mods = Qt::NoModifier) {
      const QPointF at(x, 8);
      QMouseEvent event(type, at, cell->mapToGlobal(at), button, held, mods);
      QApplication::sendEvent(cell, &event);
    };
    auto click = [&](int x, Qt::KeyboardModifiers mods = Qt::NoModifier) {
      send(QEvent::MouseButtonPress, x, Qt::LeftButton, Qt::LeftButton, mods);
      send(QEvent::MouseButtonRelease, x, Qt::LeftButton, Qt::NoButton, mods);
    };
    click(3);  // left of the symbol
    QCOMPARE(cell->cursorPosition(), 0);
    QVERIFY(!cell->hasSelectedText());
    click(14);  // right of it
    QCOMPARE(cell->cursorPosition(), 1);
    QVERIFY(!cell->hasSelectedText());
    click(3, Qt::ShiftModifier);  // extends from where the cursor was
    QCOMPARE(cell->selectedText(), QStringLiteral("1"));
    click(14);
    // A drag across the symbol selects it; moving without the button does not.
    send(QEvent::MouseButtonPress, 2, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, 15, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, 15, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(cell->selectedText(), QStringLiteral("1"));
    QCOMPARE(cell->cursorPosition(), 1);
    click(14);
    send(QEvent::MouseMove, 2, Qt::NoButton, Qt::NoButton);
    QVERIFY(!cell->hasSelectedText());
    send(QEvent::MouseButtonDblClick, 14, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(cell->selectedText(), QStringLiteral("1"));
    // The button still held after a double click does not drag the selection.
    send(QEvent::MouseMove, 2, Qt::NoButton, Qt::LeftButton);
    QCOMPARE(cell->selectedText(), QStringLiteral("1"));
    QCOMPARE(cell->text(), QStringLiteral("1"));
  }

  void cellPaintsItsColoursSelectionAndBlinkingCaret() {
    ShowAndActivate();
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);
    auto count = [](QWidget* cell, const QColor& colour) {
      const QImage shown = cell->grab().toImage();
      int found = 0;
      for (int y = 2; y < shown.height() - 2; ++y)
        for (int x = 2; x < shown.width() - 2; ++x) found += QColor(shown.pixel(x, y)) == colour;
      return found;
    };
    qtlayer::CellEdit* cell = form->Cell(1);  // "0", focused and selected at start
    QCOMPARE(QApplication::focusWidget(), cell);
    QVERIFY(count(cell, highlight) > 0);
    // The selection shows only while the cell has the focus: another window
    // borrows it, the selection stays but is not drawn.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QCOMPARE(cell->selectedText(), QStringLiteral("0"));
    QCOMPARE(count(cell, highlight), 0);
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    QVERIFY(count(cell, highlight) > 0);
    other.close();
    form->Cell(2)->setFocus();
    QCOMPARE(count(cell, highlight), 0);
    // Background and symbol colours fill the inside and draw the symbol.
    cell->SetBackground(QColor(0x00, 0xFF, 0x00));
    cell->SetSymbolColour(QColor(0x00, 0x00, 0xFF));
    QVERIFY(count(cell, QColor(0x00, 0xFF, 0x00)) > 100);
    const QImage symbol = cell->grab().toImage();
    int blue = 0;  // the symbol's pixels, smoothed into the green at its edges
    for (int y = 2; y < symbol.height() - 2; ++y)
      for (int x = 2; x < symbol.width() - 2; ++x) blue += qBlue(symbol.pixel(x, y)) > 128 && qGreen(symbol.pixel(x, y)) < 128;
    QVERIFY(blue > 5);
    // An empty focused cell shows a caret that comes and goes.
    qtlayer::CellEdit* empty = form->Cell(2);
    QCOMPARE(QApplication::focusWidget(), empty);
    const QColor text = empty->SymbolColour();
    QTRY_VERIFY(count(empty, text) > 0);
    QTRY_VERIFY(count(empty, text) == 0);
    QTRY_VERIFY(count(empty, text) > 0);
    form->Cell(3)->setFocus();
    QTest::qWait(QGuiApplication::styleHints()->cursorFlashTime());
    QCOMPARE(count(empty, text), 0);
  }

  // A pasted, dropped or composed text is one typed character when it is one
  // character once the white space and line ends around it are gone; any
  // other text reaches no handler and is refused with a single beep.
  void pastedDroppedAndComposedTextIsTypedThroughTheHandler_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("seen");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("beeps");  // the layer's own, the handler here never beeps
    const QString megabyte = QString(1 << 20, QLatin1Char('7'));
    QTest::newRow("Ctrl+V refused") << "ctrl+v" << " x\n" << "refuse-control" << "\x16" << "" << 0;
    QTest::newRow("Ctrl+V let through") << "ctrl+v" << " x\n" << "pass" << "\x16x" << "x" << 0;
    QTest::newRow("Ctrl+V filtered") << "ctrl+v" << " x\n" << "upper" << "\x16x" << "X" << 0;
    QTest::newRow("Ctrl+V two characters") << "ctrl+v" << "xY" << "pass" << "\x16" << "" << 1;
    QTest::newRow("Shift+Insert") << "shift+insert" << "\tx\r\n" << "upper" << "x" << "X" << 0;
    QTest::newRow("Shift+Insert all refused") << "shift+insert" << "x" << "refuse-all" << "x" << "" << 0;
    QTest::newRow("Shift+Insert two characters") << "shift+insert" << "xY" << "upper" << "" << "" << 1;
    QTest::newRow("Shift+Insert two lines") << "shift+insert" << "x\nY\n" << "upper" << "" << "" << 1;
    QTest::newRow("Shift+Insert white space only") << "shift+insert" << " \r\n\t" << "upper" << "" << "" << 1;
    QTest::newRow("Shift+Insert nothing") << "shift+insert" << "" << "upper" << "" << "" << 1;
    QTest::newRow("Shift+Insert a megabyte") << "shift+insert" << megabyte << "upper" << "" << "" << 1;
    QTest::newRow("drop") << "drop" << "x " << "upper" << "x" << "X" << 0;
    QTest::newRow("drop two characters") << "drop" << "xY" << "upper" << "" << "" << 1;
    QTest::newRow("drop a megabyte") << "drop" << megabyte << "upper" << "" << "" << 1;
    QTest::newRow("input method commit") << "im" << "x" << "upper" << "x" << "X" << 0;
    QTest::newRow("input method two characters") << "im" << "xY" << "upper" << "" << "" << 1;
    QTest::newRow("input method outside the 16-bit plane") << "im" << QString::fromUtf8("\xF0\x9F\x98\x80") << "pass"
                                                           << "" << "" << 1;
  }
  void pastedDroppedAndComposedTextIsTypedThroughTheHandler() {
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(QString, answer);
    QFETCH(QString, seen);
    QFETCH(QString, after);
    QFETCH(int, beeps);
    ShowAndActivate();
    qtlayer::CellEdit* cell = form->Cell(2);
    cell->setFocus();
    QApplication::clipboard()->setText(text);
    KeyRecorder recorder;
    recorder.answer = [answer](QChar ch) {
      if (answer == "refuse-all") return QChar();
      if (answer == "refuse-control" && ch.unicode() < 32) return QChar();
      if (answer == "upper") return ch.unicode() < 32 ? ch : ch.toUpper();
      return ch;
    };
    recorder.Attach(cell);
    const int beepsBefore = qtlayer::BeepCount();
    if (how == "ctrl+v") QTest::keyClick(cell, Qt::Key_V, Qt::ControlModifier);
    if (how == "shift+insert") QTest::keyClick(cell, Qt::Key_Insert, Qt::ShiftModifier);
    if (how == "drop") {
      QMimeData data;
      data.setText(text);
      QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
      QApplication::sendEvent(cell, &enter);
      QVERIFY(enter.isAccepted());
      QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
      QApplication::sendEvent(cell, &drop);
      QCOMPARE(drop.dropAction(), Qt::CopyAction);
    }
    if (how == "im") {
      QInputMethodEvent composing(QStringLiteral("x"), {});
      QApplication::sendEvent(cell, &composing);
      QCOMPARE(cell->text(), QString());  // nothing shows before the commit
      QInputMethodEvent commit;
      commit.setCommitString(text);
      QApplication::sendEvent(cell, &commit);
    }
    QCOMPARE(recorder.seen, seen);
    QCOMPARE(cell->text(), after);
    QCOMPARE(qtlayer::BeepCount() - beepsBefore, beeps);
  }

  void processPendingEventsHandlesWaitingInput() {
    qtlayer::CellEdit* cell = form->Cell(3);
    KeyRecorder recorder;
    recorder.Attach(cell);
    QCoreApplication::postEvent(cell, new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b"));
    QCoreApplication::postEvent(cell, new QKeyEvent(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, "c"));
    form->ProcessPendingEvents();
    QCOMPARE(recorder.seen, QStringLiteral("bc"));
  }

  // ------------------------------------------------------------ grid access

  void gridAccessOnTheCells() {
    form->WriteCellText(5, 'K');
    QCOMPARE(form->Cell(5)->text(), QStringLiteral("K"));
    QCOMPARE(form->ReadCellText(5), 'K');
    form->WriteCellText(5, '\0');
    QCOMPARE(form->Cell(5)->text(), QString());
    QCOMPARE(form->ReadCellText(5), '\0');
    form->PaintCell(5, mosalix::palette::kRowPlaced);
    QCOMPARE(form->Cell(5)->Background(), QColor(0xFF, 0xFF, 0x00));
    QCOMPARE(form->Cell(5)->palette().color(QPalette::Inactive, QPalette::Base), QColor(0xFF, 0xFF, 0x00));
    QCOMPARE(form->Cell(6)->Background(), qtlayer::WindowBackground());
    QVERIFY(form->Cell(5)->styleSheet().isEmpty());
    form->SetSolutionEnabled(false);
    QVERIFY(!form->Button1->isEnabled());
    form->SetSolutionEnabled(true);
    QVERIFY(form->Button1->isEnabled());
  }

  void solutionRunSolvesSmall10OnTheCells() {
    const auto puzzle = windowtest::ReadGrid(QStringLiteral("small-10.sdk"));
    const auto solution = windowtest::ReadGrid(QStringLiteral("small-10.solution.sdk"));
    windowtest::LoadIntoWindow(*form, puzzle);
    ShowAndActivate();
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QVERIFY(form->Button1->isEnabled());
    QVERIFY(!form->Running());
    const std::set<QRgb> placedColours{0xFF00FFFF, 0xFFFFFF00, 0xFF00FF00, 0xFFA6CAF0};
    int placed = 0;
    for (int n = 1; n <= mosalix::kCellCount; ++n) {
      QCOMPARE(form->ReadCellText(n), solution[n - 1]);
      const QRgb background = form->Cell(n)->Background().rgba();
      if (puzzle[n - 1] == '\0') {
        ++placed;
        QVERIFY2(placedColours.count(background), qPrintable(QString::number(n)));
      } else {
        QCOMPARE(form->Cell(n)->Background(), qtlayer::WindowBackground());
      }
    }
    QCOMPARE(placed, 10);
  }

  // ------------------------------------------------------------ errors, close

  // A signal that ends the program reaches the event loop, not the handler's
  // context: told once, with the first signal's number, however many come;
  // once the object goes, the signals' former handlers are back.
  void endSignalsReachTheEventLoopOnce() {
    static volatile std::sig_atomic_t formerCalls = 0;
    struct sigaction former {
    }, saved{};
    former.sa_handler = [](int) { ++formerCalls; };
    sigemptyset(&former.sa_mask);
    sigaction(SIGHUP, &former, &saved);
    std::vector<int> told;
    {
      qtlayer::EndSignals ending([&told](int signal) { told.push_back(signal); });
      for (int signal : {SIGTERM, SIGINT, SIGHUP}) QCOMPARE(::raise(signal), 0);
      QVERIFY(told.empty());  // not from within the handler
      QTRY_COMPARE(told.size(), std::size_t{1});
      QCOMPARE(told[0], SIGTERM);
      QCOMPARE(::raise(SIGTERM), 0);
      QTest::qWait(50);
      QCOMPARE(told.size(), std::size_t{1});
      QCOMPARE(int(formerCalls), 0);
    }
    QCOMPARE(::raise(SIGHUP), 0);
    QCOMPARE(int(formerCalls), 1);
    sigaction(SIGHUP, &saved, nullptr);
  }

  void exceptionsFromHandlersEndInTheErrorReport() {
    QStringList errors;
    prompts.message = [&](const QString& text, bool isError) {
      QVERIFY(isError);
      errors << text;
    };
    // A key handler that fails: the key is discarded, the report shows, and
    // the next key is handled as usual.
    qtlayer::CellEdit* cell = form->Cell(2);
    int keyCalls = 0;
    cell->onKeyPress = [&](QObject*, QChar& key) {
      if (++keyCalls == 1) throw std::runtime_error("Accès refusé");
      key = key.toUpper();
    };
    QTest::keyClick(cell, Qt::Key_A);
    QCOMPARE(cell->text(), QString());
    QTest::keyClick(cell, Qt::Key_B);
    QCOMPARE(cell->text(), QStringLiteral("B"));
    // Any other event handler: the application object reports it and the
    // event loop goes on.
    bool laterRan = false;
    QTimer::singleShot(0, [] { throw 42; });
    QTimer::singleShot(5, [&] { laterRan = true; });
    QTRY_VERIFY(laterRan);
    QCOMPARE(errors, (QStringList{QStringLiteral("Accès refusé"), QStringLiteral("Erreur inconnue.")}));
  }

  void errorBoxIsPlainWithOneOkButton() {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::Warning;
    QStringList buttons;
    const windowtest::WhenShown watch4([] { return QApplication::activeModalWidget(); },
                                       [&](QWidget* shown) {
                                         auto* box = qobject_cast<QMessageBox*>(shown);
                                         QVERIFY(box);
                                         title = box->windowTitle();
                                         text = box->text();
                                         icon = box->icon();
                                         for (QAbstractButton* b : box->buttons()) buttons << b->text();
                                         box->buttons().front()->click();
                                       });
    qtlayer::ShowError(QStringLiteral("Ligne 3 illisible\rsuite"));
    QCOMPARE(title, qtlayer::ApplicationTitle());
    QCOMPARE(text, QStringLiteral("Ligne 3 illisible\nsuite"));
    QCOMPARE(icon, QMessageBox::NoIcon);
    QCOMPARE(buttons, QStringList{QStringLiteral("OK")});
  }

  // Every box has the window as its owner, so that it cannot be left behind,
  // minimised on its own, while the window waits for it; and it stands where
  // a box without owner stands, in the middle of the screen.
  void boxesAreOwnedByTheWindowAndCentredOnTheScreen_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Aide") << "help";
    QTest::newRow("Credit") << "credits";
    QTest::newRow("error report") << "error";
    QTest::newRow("error escaping a handler") << "exception";
  }
  void boxesAreOwnedByTheWindowAndCentredOnTheScreen() {
    QFETCH(QString, how);
    ShowAndActivate();
    QWidget* parent = nullptr;
    QWindow* transientParent = nullptr;
    QString title, text;
    QRect geometry;
    {
      const windowtest::WhenShown watch([] { return QApplication::activeModalWidget(); },
                                        [&](QWidget* shown) {
                                          auto* box = qobject_cast<QMessageBox*>(shown);
                                          QVERIFY(box);
                                          parent = box->parentWidget();
                                          transientParent = box->windowHandle()->transientParent();
                                          title = box->windowTitle();
                                          text = box->text();
                                          geometry = box->geometry();
                                          box->buttons().front()->click();
                                        });
      if (how == "help") form->Aide1->trigger();
      if (how == "credits") form->Credit1->trigger();
      if (how == "error") qtlayer::ShowError(QStringLiteral("Ligne 3 illisible"));
      if (how == "exception") {
        QTimer::singleShot(0, form, [] { throw std::runtime_error("Accès refusé"); });
        QTRY_VERIFY(!title.isEmpty());
      }
    }
    QVERIFY(!text.isEmpty());
    QCOMPARE(parent, static_cast<QWidget*>(form));
    QCOMPARE(transientParent, form->windowHandle());
    // The same box without an owner, for the place it takes.
    QMessageBox alone(QMessageBox::NoIcon, title, text, QMessageBox::Ok);
    alone.setTextFormat(Qt::PlainText);
    QRect aloneGeometry;
    const windowtest::WhenShown watch([] { return QApplication::activeModalWidget(); },
                                      [&](QWidget* shown) {
                                        aloneGeometry = shown->geometry();
                                        static_cast<QDialog*>(shown)->accept();
                                      });
    alone.exec();
    QCOMPARE(geometry, aloneGeometry);
  }

  void applicationTitleRule_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << "/usr/bin/mosalix"
                           << "Mosalix";
    QTest::newRow("upper case with extension") << "/opt/MOSALIX.EXE"
                                               << "Mosalix";
    QTest::newRow("cut at the first dot") << "/a.b/prog.v2.bin"
                                          << "Prog";
    QTest::newRow("mixed case") << "/x/mOSA"
                                << "Mosa";
    QTest::newRow("one letter") << "/x/m"
                                << "M";
  }
  void applicationTitleRule() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(qtlayer::ApplicationTitleOf(path), title);
  }

  void closeDuringARunWaitsForItsEnd() {
    const auto puzzle = windowtest::ReadGrid(QStringLiteral("small-10.sdk"));
    const auto solution = windowtest::ReadGrid(QStringLiteral("small-10.solution.sdk"));
    windowtest::LoadIntoWindow(*form, puzzle);
    form->pauseMs = 1;
    ShowAndActivate();
    bool visibleAfterClose = false;
    bool runningAtClose = false;
    // Handled at the run's first cell visit.
    QTimer::singleShot(0, form, [&] {
      runningAtClose = form->Running();
      form->close();
      visibleAfterClose = form->isVisible();
    });
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QVERIFY(runningAtClose);
    QVERIFY(visibleAfterClose);
    // The run went on to the end with the window up...
    for (int n = 1; n <= mosalix::kCellCount; ++n) QCOMPARE(form->ReadCellText(n), solution[n - 1]);
    // ...and the window closes once it has returned.
    QTRY_VERIFY(!form->isVisible());
  }

  void closeWithoutARunClosesAtOnce() {
    ShowAndActivate();
    QVERIFY(form->close());
    QVERIFY(!form->isVisible());
  }

  // ------------------------------------------------------------ dialogs, French

  void qtTextsAreFrench() {
    QVERIFY(qtlayer::InstallFrenchTranslations());
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annuler"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("OK"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Open"), QStringLiteral("Ouvrir"));
  }

  void fileDialogSettings_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("open") << int(qtlayer::FileDialog::Open);
    QTest::newRow("save") << int(qtlayer::FileDialog::Save);
  }
  void fileDialogSettings() {
    QFETCH(int, kind);
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("old.sdk"));
    QFile(existing).open(QIODevice::WriteOnly);
    const QString missing = dir.filePath(QStringLiteral("nouveau.txt"));
    qtlayer::FileDialog dialog(qtlayer::FileDialog::Kind(kind), form);
    dialog.Filter = QStringLiteral("fichier SUDOKU *.sdk|*.sdk");
    dialog.FileName = existing;
    for (const QString& choice : {existing, missing}) {
      QStringList filters, selected;
      QString suffix = QStringLiteral("?");
      bool noQuestion = false, anyFile = false;
      QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
      const windowtest::WhenShown watch5(
          [] { return QApplication::activeModalWidget(); },
          [&](QWidget* shown) {
            auto* files = qobject_cast<QFileDialog*>(shown);
            QVERIFY(files);
            filters = files->nameFilters();
            selected = files->selectedFiles();
            suffix = files->defaultSuffix();
            noQuestion = files->testOption(QFileDialog::DontConfirmOverwrite);
            anyFile = files->fileMode() == QFileDialog::AnyFile;
            mode = files->acceptMode();
            // The dialog lists the folder in the background and
            // selects the remembered name once the listing is in;
            // the answer comes after that, as a user's would.
            auto* listing = files->findChild<QFileSystemModel*>();
            QVERIFY(listing);
            QVERIFY(QTest::qWaitFor([&] { return listing->rowCount(listing->index(dir.path())) > 0; }, 5000));
            QTest::qWait(50);
            // Typed into the name field, which has the focus.
            auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(QFileInfo(choice).fileName());
            // Accepting an existing name must not ask anything.
            static_cast<QDialog*>(files)->accept();
          });
      const QString remembered = dialog.FileName;
      QVERIFY(dialog.Execute());
      QCOMPARE(filters, QStringList{QStringLiteral("fichier SUDOKU *.sdk (*.sdk)")});
      QCOMPARE(selected, QStringList{remembered});
      QCOMPARE(suffix, QString());
      QVERIFY(noQuestion);
      QVERIFY(anyFile);
      QCOMPARE(mode, kind == qtlayer::FileDialog::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
      QCOMPARE(dialog.FileName, choice);
    }
    // Cancel keeps the remembered name.
    const windowtest::WhenShown watch6([] { return QApplication::activeModalWidget(); },
                                       [](QWidget* shown) { qobject_cast<QDialog*>(shown)->reject(); });
    QVERIFY(!dialog.Execute());
    QCOMPARE(dialog.FileName, missing);
  }

  void colorDialogOpensOnItsLastColour() {
    qtlayer::ColorDialog dialog(form);
    QCOMPARE(dialog.Color, QColor(Qt::black));
    QColor openedOn;
    const windowtest::WhenShown watch7([] { return QApplication::activeModalWidget(); },
                                       [&](QWidget* shown) {
                                         auto* colours = qobject_cast<QColorDialog*>(shown);
                                         QVERIFY(colours);
                                         openedOn = colours->currentColor();
                                         colours->setCurrentColor(QColor(0x12, 0x34, 0x56));
                                         colours->accept();
                                       });
    QVERIFY(dialog.Execute());
    QCOMPARE(openedOn, QColor(Qt::black));
    QCOMPARE(dialog.Color, QColor(0x12, 0x34, 0x56));
    const windowtest::WhenShown watch8([] { return QApplication::activeModalWidget(); },
                                       [&](QWidget* shown) {
                                         auto* colours = qobject_cast<QColorDialog*>(shown);
                                         openedOn = colours->currentColor();
                                         colours->setCurrentColor(Qt::red);
                                         colours->reject();
                                       });
    QVERIFY(!dialog.Execute());
    QCOMPARE(openedOn, QColor(0x12, 0x34, 0x56));
    QCOMPARE(dialog.Color, QColor(0x12, 0x34, 0x56));
  }

  void beepIsCounted() {
    const int before = qtlayer::BeepCount();
    qtlayer::Beep();
    qtlayer::Beep();
    QCOMPARE(qtlayer::BeepCount(), before + 2);
  }
};

int main(int argc, char** argv) {
  qtlayer::Application app(argc, argv);
  // The tests close the window many times; the application must outlive it.
  QApplication::setQuitOnLastWindowClosed(false);
  WindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "window_test.moc"
