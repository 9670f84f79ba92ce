// The main window: 1296 one-character cells over the background picture, the
// "Solution" button, the menus and the cells' context menu. The cells are the
// one store of the puzzle; the window gives the solver and the grid files
// their access to them.
#pragma once

#include <QMainWindow>
#include <array>
#include <functional>

#include "CellEdit.h"
#include "ClientArea.h"
#include "Dialogs.h"
#include "PrintDialog.h"
#include "geometry.h"
#include "grid_access.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;

class TForm3 : public QMainWindow, public mosalix::GridAccess {
 public:
  explicit TForm3(QWidget* parent = nullptr);
  ~TForm3() override;

  QPushButton* Button1 = nullptr;
  QMenuBar* MainMenu1 = nullptr;
  QMenu* fichier1 = nullptr;
  QAction* Ouvrir1 = nullptr;
  QAction* Enregistrer1 = nullptr;
  QAction* init1 = nullptr;
  qtlayer::FileDialog* OpenDialog1 = nullptr;
  qtlayer::FileDialog* SaveDialog1 = nullptr;
  qtlayer::ColorDialog* ColorDialog1 = nullptr;
  QMenu* N1 = nullptr;
  QAction* Aide1 = nullptr;
  QAction* Credit1 = nullptr;
  QMenu* Test = nullptr;
  QAction* test0 = nullptr;
  QAction* test1 = nullptr;
  QAction* test2 = nullptr;
  QAction* test3 = nullptr;
  QAction* test4 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* Couleur1 = nullptr;
  QWidget* Image1 = nullptr;
  // The grid on paper: the "Grille" menu after "Test", its two items, the
  // print dialog and the save dialog of PDF files (which keeps its own name).
  QMenu* Grille1 = nullptr;
  QAction* Imprimer1 = nullptr;
  QAction* ExporterPDF1 = nullptr;
  qtlayer::PrintDialog* PrintDialog1 = nullptr;
  qtlayer::FileDialog* SaveDialog2 = nullptr;
  // The window's own surface, parent of every control; it holds the focus when
  // no control does.
  qtlayer::ClientArea* Client = nullptr;

  // Event handlers. Each takes the control that raised the event.
  void Button1Click(QObject* Sender);
  void FormMouseMove(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y);
  void Ouvrir1Click(QObject* Sender);
  void Enregistrer1Click(QObject* Sender);
  void init1Click(QObject* Sender);
  void test4Click(QObject* Sender);
  void Credit1Click(QObject* Sender);
  void Aide1Click(QObject* Sender);
  void FormKeyPress(QObject* Sender, QChar& Key);
  void EditKeyPress(QObject* Sender, QChar& Key);
  void Couleur1Click(QObject* Sender);
  // "Imprimer…" and "Exporter en PDF…": the grid as it stands, on one page
  // under its heading, as "sdk36 pdf" prints a grid file.
  void Imprimer1Click(QObject* Sender);
  void ExporterPDF1Click(QObject* Sender);

  // Whether cell n's symbol is a given, printed as such, rather than one
  // typed in later. Every symbol counts as a given while the window does not
  // tell them apart.
  bool CellIsGiven(int n) const { return ReadCellText(n) != '\0'; }

  // "Ouvrir" once a name is chosen: reads and checks the file, then clears
  // the grid and fills the cells from it; a file that cannot be used is
  // reported in a box and leaves the grid as it was. True when loaded.
  bool OpenGridFile(QObject* Sender, const QString& name);
  // The grid file named on the command line: the grid starts empty, the file
  // is opened as by "Ouvrir", and the open dialog then offers its name.
  void OpenAtStart(const QString& name);

  // Cell n (1..1296) found by composing its name "Edit" + n.
  qtlayer::CellEdit* FindCell(int n) const;
  // Cell n through the direct index.
  qtlayer::CellEdit* Cell(int n) const { return cells_[n]; }

  // Grid access, on the cells.
  char ReadCellText(int n) const override;
  void WriteCellText(int n, char ch) override;
  void PaintCell(int n, mosalix::Rgb colour) override;
  bool ReadSwitch(mosalix::Switch s) const override;
  // Disabling the button while it has the focus hands the focus to the window
  // itself (Client), not to the next control.
  void SetSolutionEnabled(bool enabled) override;
  void ProcessPendingEvents() override;
  void Pause(int ms) override;
  // Counted by init1Click, which "Ouvrir" also runs before it fills the cells.
  long Replacements() const override { return replacements_; }

  // Length of the pause after each placement; tests and benchmarks shorten it.
  int pauseMs = -1;  // < 0: the duration the run asks for

  // When set, called with the handler's name and the sender just before the
  // window's event wiring calls a handler: lets tests follow the wiring.
  std::function<void(const char* handler, QObject* sender)> traceHandler;

  // True while Button1Click's solution run is in progress.
  bool Running() const { return running_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // The constructor's three parts, in the order the window is made: the
  // picture, the cells and the button (creation order is the stacking and
  // focus order); the main menu and the cells' context menu with all their
  // items; the common dialogs.
  void BuildCells();
  void BuildMenus();
  void BuildDialogs();
  // A menu item that calls `handler` through the window's event wiring. Every
  // menu item is made in BuildMenus.
  QAction* AddItem(QMenu* menu, const char* name, const char* caption, void (TForm3::*handler)(QObject*),
                   const char* handlerName);
  void Trace(const char* handler, QObject* sender);

  std::array<qtlayer::CellEdit*, mosalix::kCellCount + 1> cells_{};  // [n] = Edit<n>; [0] unused
  bool running_ = false;      // a solution run is in progress
  bool closePending_ = false; // the window was asked to close during the run
  long replacements_ = 0;     // init1Click calls: clearings of the whole grid
};

// The one main window of the process.
extern TForm3* Form3;
