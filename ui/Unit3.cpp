// The window as it stands at start: controls, menus, wiring, focus; and the
// window's side of the grid access.
#include "Unit3.h"

#include <QCloseEvent>
#include <QIcon>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QThread>
#include <QUndoStack>

#include "Application.h"
#include "BackgroundPicture.h"
#include "CellLayout.h"
#include "HintPanel.h"
#include "MessageBoxes.h"
#include "System.h"
#include "WindowView.h"
#include "solver.h"
#include "mosalix_version.h"
#include "symbols.h"
#include "words.h"

TForm3* Form3 = nullptr;

namespace {

constexpr int kClientWidth = 696;
constexpr int kClientHeight = 694;

// Gives the watched widget the focus on a left press, as a click does.
class LeftClickFocus : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      auto* widget = static_cast<QWidget*>(watched);
      if (widget->isEnabled()) widget->setFocus(Qt::MouseFocusReason);
    }
    return false;
  }
};

}  // namespace

// The icon's resource lives in this static library; registering it here keeps
// the linker from dropping it.
static void RegisterResources() { Q_INIT_RESOURCE(mosalix); }

TForm3::TForm3(QWidget* parent) : QMainWindow(parent) {
  RegisterResources();
  // The game model first: the cells report to it from their first text on.
  game_ = std::make_unique<mosalix::game::Game>(*this, steadyClock_);
  Form3 = this;
  qtlayer::SetBoxOwner(this, prompter_);
  setObjectName(QStringLiteral("Form3"));
  setWindowTitle(QStringLiteral("Mosalix v" MOSALIX_VERSION));
  setWindowIcon(QIcon(QStringLiteral(":/mosalix/mosalix.png")));
  // Fixed single border: close and minimise, no maximise.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

  Client = new qtlayer::ClientArea(this);
  Client->setObjectName(QStringLiteral("Client"));
  Client->setFixedSize(kClientWidth, kClientHeight);
  // The cells take their bold Arial from here; the button has the window's font.
  Client->setFont(qtlayer::CellFont());
  setCentralWidget(Client);
  Client->onKeyPress = [this](QObject* sender, QChar& key) {
    if (key == QChar(27)) ClearHighlights();
    Trace("FormKeyPress", sender);
    FormKeyPress(sender, key);
  };

  // The controls, then the non-visual components.
  BuildCells();
  BuildMenus();
  BuildDialogs();

  // The window keeps the size of its client area below the menu bar.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  View1 = new WindowView(*this);
  // The candidates, notes and time it shows are the game's.
  View1->allCandidates = [this] { return game_->AllCandidates(); };
  View1->allNotes = [this]() -> const WindowView::Masks& { return game_->AllNotes(); };
  View1->elapsedMs = [this] { return game_->ElapsedMs(); };
  // Where it always opened; moved inside the screen's available area (a
  // laptop's 768 lines) as it is first shown, its size laid out then once
  // with every menu (View1 does it).
  move(328, 138);

  // The sample grid: symbol r on the diagonal cell of row r.
  for (int r = 0; r < mosalix::kSide; ++r)
    cells_[mosalix::CellNumber(r, r)]->setText(QString(QChar::fromLatin1(mosalix::Symbols[r])));

  // The first tab stop takes the focus when the window first becomes active,
  // its content selected; the arrows lead on from it.
  cells_[1]->setFocus(Qt::OtherFocusReason);
  cells_[1]->selectAll();
  cells_[1]->SetArrowsLeave(true);

  // The history starts empty: the sample grid is where it begins.
  History1->clear();
}

void TForm3::BuildCells() {
  // The window's font, which only the button uses: "MS Sans Serif" 8 point;
  // where that face is missing, the sans serif that is metric-compatible with
  // Arial stands in for it.
  QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
  QFont windowFont(QStringLiteral("MS Sans Serif"));
  windowFont.setPixelSize(11);
  windowFont.setWeight(QFont::Normal);

  // Stacking follows creation: the picture first, beneath every control.
  auto* picture = new BackgroundPicture(Client);
  picture->setObjectName(QStringLiteral("Image1"));
  picture->move(3, 2);
  picture->setAttribute(Qt::WA_TransparentForMouseEvents);
  picture->setFocusPolicy(Qt::NoFocus);
  Image1 = picture;

  // A screen reader names a cell by its row and column, counted from 1.
  qtlayer::CellEdit::accessibleNameOf = [](const qtlayer::CellEdit& cell) {
    const int n = mosalix::CellNumberFromName(cell.objectName().toStdString());
    if (n == 0) return QString();
    return QString::fromStdString(mosalix::words::CellPlace(mosalix::CellIndexOf(n)));
  };

  // Creation order is also the focus chain: Edit1, Button1, Edit2 ... Edit1296.
  // The button takes the focus only from a click, so Tab walks the cells in
  // number order and wraps from 1296 to 1.
  auto makeCell = [this](int n) {
    auto* cell = new qtlayer::CellEdit(Client);
    cell->setObjectName(QString::fromStdString(mosalix::CellName(n)));
    cell->setGeometry(cell_layout::CellRect(n));
    cell->onKeyPress = [this](QObject* sender, QChar& key) {
      // The history's keys and the Escape that takes highlights away come
      // before the key filter, which would refuse them.
      if (HistoryKey(static_cast<qtlayer::CellEdit*>(sender), key) ||
          GameKey(static_cast<qtlayer::CellEdit*>(sender), key)) {
        key = QChar();
        return;
      }
      if (key == QChar(27) && (highlight_ >= 0 || display_)) {
        ClearHighlights();
        key = QChar();
        return;
      }
      Trace("EditKeyPress", sender);
      EditKeyPress(sender, key);
    };
    cell->onMouseMove = [this](QObject* sender, Qt::KeyboardModifiers shift, int x, int y) {
      Trace("FormMouseMove", sender);
      FormMouseMove(sender, shift, x, y);
    };
    cell->onTextChanged = [this](qtlayer::CellEdit* changed, const QString& before, bool edited) {
      CellTextChanged(changed, before, edited);
    };
    cell->onLeave = [this](qtlayer::CellEdit* from, int key) { CellLeave(from, key); };
    cell->acceptEdit = [this](qtlayer::CellEdit* edited, const QString& after) { return AcceptEdit(edited, after); };
    cells_[n] = cell;
  };
  makeCell(1);
  Button1 = new QPushButton(QStringLiteral("Solution"), Client);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setFont(windowFont);
  Button1->setGeometry(311, 665, 75, 25);
  // Tab never reaches the button; a left click gives it the focus (Qt would
  // also give it on a right or middle click).
  Button1->setFocusPolicy(Qt::NoFocus);
  Button1->installEventFilter(new LeftClickFocus(Button1));
  Button1->setAutoDefault(true);  // Enter on the focused button clicks it
  Button1->setDefault(false);
  connect(Button1, &QPushButton::clicked, this, [this] {
    qtlayer::Guard([this] {
      Trace("Button1Click", Button1);
      Button1Click(Button1);
    });
  });
  for (int n = 2; n <= mosalix::kCellCount; ++n) makeCell(n);
}

QAction* TForm3::AddItem(QMenu* menu, const char* name, const char* caption, void (TForm3::*handler)(QObject*),
                         const char* handlerName) {
  QAction* item = menu->addAction(QString::fromUtf8(caption));
  item->setObjectName(QString::fromUtf8(name));
  connect(item, &QAction::triggered, this, [this, item, handler, handlerName] {
    qtlayer::Guard([this, item, handler, handlerName] {
      Trace(handlerName, item);
      (this->*handler)(item);
    });
  });
  return item;
}

void TForm3::BuildMenus() {
  // The main menu, its menus in the order of the bar. No shortcuts, no
  // accelerator characters.
  MainMenu1 = new QMenuBar(this);
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  setMenuBar(MainMenu1);

  fichier1 = MainMenu1->addMenu(QStringLiteral("fichier"));
  fichier1->setObjectName(QStringLiteral("fichier1"));
  Ouvrir1 = AddItem(fichier1, "Ouvrir1", "Ouvrir", &TForm3::Ouvrir1Click, "Ouvrir1Click");
  Enregistrer1 = AddItem(fichier1, "Enregistrer1", "Enregistrer", &TForm3::Enregistrer1Click, "Enregistrer1Click");
  init1 = AddItem(fichier1, "init1", "init", &TForm3::init1Click, "init1Click");

  N1 = MainMenu1->addMenu(QStringLiteral("?"));
  N1->setObjectName(QStringLiteral("N1"));
  Aide1 = AddItem(N1, "Aide1", "Aide", &TForm3::Aide1Click, "Aide1Click");
  Credit1 = AddItem(N1, "Credit1", "Credit", &TForm3::Credit1Click, "Credit1Click");

  // The solver's switches T0 to T4, all served by one handler.
  Test = MainMenu1->addMenu(QStringLiteral("Test"));
  Test->setObjectName(QStringLiteral("Test"));
  QAction** switches[] = {&test0, &test1, &test2, &test3, &test4};
  for (int i = 0; i < 5; ++i) {
    QAction* item = Test->addAction(QStringLiteral("T%1").arg(i));
    item->setObjectName(QStringLiteral("test%1").arg(i));
    item->setCheckable(true);
    item->setChecked(i != 0);
    // Qt flips a checkable item before it reports the click; the check mark
    // belongs to the handler alone, so the flip is undone first.
    connect(item, &QAction::triggered, this, [this, item] {
      item->setChecked(!item->isChecked());
      qtlayer::Guard([this, item] {
        Trace("test4Click", item);
        test4Click(item);
      });
    });
    *switches[i] = item;
  }

  // The grid on paper, the engine's commands on the grid, and the grid's
  // history. The history's keys are shown after a tab, the menus' place for
  // them; the cells' key handler serves them while a cell has the focus,
  // shortcuts of the window otherwise; both beep when there is nothing to
  // take back or to give back.
  History1 = new QUndoStack(this);
  History1->setObjectName(QStringLiteral("History1"));
  Grille1 = MainMenu1->addMenu(QStringLiteral("Grille"));
  Grille1->setObjectName(QStringLiteral("Grille1"));
  Imprimer1 = AddItem(Grille1, "Imprimer1", "Imprimer…", &TForm3::Imprimer1Click, "Imprimer1Click");
  ExporterPDF1 = AddItem(Grille1, "ExporterPDF1", "Exporter en PDF…", &TForm3::ExporterPDF1Click, "ExporterPDF1Click");
  Nouvelle1 = AddItem(Grille1, "Nouvelle1", "Nouvelle grille…", &TForm3::Nouvelle1Click, "Nouvelle1Click");
  Verifier1 = AddItem(Grille1, "Verifier1", "Vérifier", &TForm3::Verifier1Click, "Verifier1Click");
  Indice1 = AddItem(Grille1, "Indice1", "Indice", &TForm3::Indice1Click, "Indice1Click");
  Appliquer1 = AddItem(Grille1, "Appliquer1", "Appliquer l'indice", &TForm3::Appliquer1Click, "Appliquer1Click");
  Resoudre1 = AddItem(Grille1, "Resoudre1", "Résoudre", &TForm3::Resoudre1Click, "Resoudre1Click");
  Annuler1 = AddItem(Grille1, "Annuler1", "Annuler\tCtrl+Z", &TForm3::Annuler1Click, "Annuler1Click");
  Retablir1 = AddItem(Grille1, "Retablir1", "Rétablir\tCtrl+Maj+Z", &TForm3::Retablir1Click, "Retablir1Click");
  undoKeys_ = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
  redoKeys_ = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), this);
  redoKeys_->setKeys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  connect(undoKeys_, &QShortcut::activated, this, [this] { TriggerOrBeep(Annuler1); });
  connect(redoKeys_, &QShortcut::activated, this, [this] { TriggerOrBeep(Retablir1); });
  connect(History1, &QUndoStack::indexChanged, this, [this] { UpdateCommands(); });

  // The cells' context menu, one for all of them.
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  Couleur1 = AddItem(PopupMenu1, "Couleur1", "Couleur", &TForm3::Couleur1Click, "Couleur1Click");
  // "Surligner": the symbol of a filled cell, or on an empty cell one of
  // its candidates from a submenu; Ctrl+Espace in a cell does the same for
  // its symbol.
  Surligner1 = AddItem(PopupMenu1, "Surligner1", "Surligner", &TForm3::Surligner1Click, "Surligner1Click");
  Surligner2 = new QMenu(this);
  Surligner2->setObjectName(QStringLiteral("Surligner2"));
  for (int s = 0; s < mosalix::kSymbolCount; ++s) {
    const std::string name = "Symbole" + mosalix::IndexSymbol(s);
    QAction* item = AddItem(Surligner2, name.c_str(), mosalix::IndexSymbol(s).c_str(), &TForm3::Surligner1Click,
                            "Surligner1Click");
    item->setData(s);
  }
  PopupMenu1->addAction(Annuler1);
  PopupMenu1->addAction(Retablir1);
  connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PreparePopup(); });
  highlightKey_ = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Space), this);
  connect(highlightKey_, &QShortcut::activated, this, [this] {
    const int n = mosalix::CellNumberFromName(focusWidget() ? focusWidget()->objectName().toStdString() : "");
    if (n == 0 || ReadCellText(n) == '\0') return qtlayer::Beep();
    const int symbol = mosalix::SymbolIndex(ReadCellText(n)) - 1;
    Highlight(symbol == highlight_ ? -1 : symbol);
  });
  for (int n = 1; n <= mosalix::kCellCount; ++n) cells_[n]->popupMenu = PopupMenu1;
  UpdateCommands();
}

void TForm3::BuildDialogs() {
  // Plain objects, not widgets: each makes its Qt dialog when it is shown.
  OpenDialog1 = new qtlayer::FileDialog(qtlayer::FileDialog::Open, this, prompter_);
  SaveDialog1 = new qtlayer::FileDialog(qtlayer::FileDialog::Save, this, prompter_);
  ColorDialog1 = new qtlayer::ColorDialog(this, prompter_);
  NouvelleDialog1 = new NewPuzzleDialog(this, prompter_);
  WorkDialog1 = new qtlayer::WorkDialog(this, prompter_);
  PrintDialog1 = new qtlayer::PrintDialog(this, prompter_);
  SaveDialog2 = new qtlayer::FileDialog(qtlayer::FileDialog::Save, this, prompter_);
}

void TForm3::SetPrompter(WindowPrompter* prompter) {
  prompter_ = prompter ? prompter : &systemPrompter_;
  qtlayer::SetBoxOwner(this, prompter_);
  for (qtlayer::FileDialog* dialog : {OpenDialog1, SaveDialog1, SaveDialog2, SaveDialog3})
    if (dialog) dialog->SetPrompter(prompter_);
  ColorDialog1->SetPrompter(prompter_);
  NouvelleDialog1->SetPrompter(prompter_);
  WorkDialog1->SetPrompter(prompter_);
  PrintDialog1->SetPrompter(prompter_);
}

TForm3::~TForm3() {
  // A save under way finishes before the window goes.
  WaitForAutosave();
  // The history goes first: clearing itself, it would report to items
  // already gone.
  History1->disconnect(this);
  delete History1;
  delete OpenDialog1;
  delete SaveDialog1;
  delete ColorDialog1;
  delete NouvelleDialog1;
  delete WorkDialog1;
  delete PrintDialog1;
  delete SaveDialog2;
  delete SaveDialog3;
  if (Form3 == this) Form3 = nullptr;
}

void TForm3::Trace(const char* handler, QObject* sender) {
  if (traceHandler) traceHandler(handler, sender);
}

qtlayer::CellEdit* TForm3::FindCell(int n) const {
  return findChild<qtlayer::CellEdit*>(QString::fromStdString(mosalix::CellName(n)));
}

char TForm3::ReadCellText(int n) const {
  // Read in place, without a copy: this runs 1296 times on every hover and
  // typed symbol.
  const QString& text = cells_[n]->text();
  return text.isEmpty() ? '\0' : text.front().toLatin1();
}

void TForm3::WriteCellText(int n, char ch) {
  cells_[n]->setText(ch == '\0' ? QString() : QString(QChar::fromLatin1(ch)));
}

void TForm3::PaintCell(int n, mosalix::Rgb colour) {
  cells_[n]->SetBackground(QColor::fromRgb(QRgb(0xFF000000u | colour)));
}

bool TForm3::ReadSwitch(mosalix::Switch s) const {
  const QAction* items[] = {test0, test1, test2, test3, test4};
  return items[static_cast<int>(s)]->isChecked();
}

void TForm3::SetSolutionEnabled(bool enabled) {
  // Qt would pass the focus of a disabled button on to the next control; here
  // it goes to the window itself, so that its key handler hears Escape.
  if (!enabled && focusWidget() == Button1) Client->setFocus(Qt::OtherFocusReason);
  Button1->setEnabled(enabled);
}

void TForm3::ProcessPendingEvents() { qtlayer::ProcessPendingEvents(); }

void TForm3::Pause(int ms) {
  // The tests' pause first, then the pace chosen in "Affichage".
  if (pauseMs >= 0) return qtlayer::Sleep(pauseMs);
  qtlayer::Sleep(View1 && View1->PaceMs() >= 0 ? View1->PaceMs() : ms);
}

void TForm3::Button1Click(QObject*) {
  // The whole run is one step of the history (see Record).
  runStart_ = Capture();
  running_ = true;
  UpdateCommands();
  struct RunEnd {
    TForm3* form;
    ~RunEnd() {
      form->running_ = false;
      form->Push(QStringLiteral("Solution"), form->runStart_, form->Capture());
      form->UpdateCommands();
      if (form->closePending_) {
        // The close asked for during the run, now that it has returned.
        form->closePending_ = false;
        QMetaObject::invokeMethod(form, &QWidget::close, Qt::QueuedConnection);
      }
    }
  } runEnd{this};
  mosalix::SolutionRun(*this);
}

void TForm3::closeEvent(QCloseEvent* event) {
  if (WorkDialog1 != nullptr && WorkDialog1->Running()) {
    // Work beside the window: stopped, and the window closes once it has returned.
    WorkDialog1->CloseWhenDone();
    event->ignore();
    return;
  }
  if (running_) {
    closePending_ = true;
    event->ignore();
    return;
  }
  // Nothing of the game is lost on closing.
  game_->Pause();
  AutosaveNow();
  QMainWindow::closeEvent(event);
}

void TForm3::changeEvent(QEvent* event) {
  // The time played stops while the window is minimised.
  if (event->type() == QEvent::WindowStateChange) {
    if (isMinimized()) {
      game_->Pause();
    } else if (isVisible()) {
      game_->Resume();
    }
  }
  QMainWindow::changeEvent(event);
}

void TForm3::showEvent(QShowEvent* event) {
  if (!isMinimized()) game_->Resume();
  QMainWindow::showEvent(event);
}

void TForm3::hideEvent(QHideEvent* event) {
  game_->Pause();
  QMainWindow::hideEvent(event);
}

