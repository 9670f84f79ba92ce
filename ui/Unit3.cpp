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
#include <QThread>

#include "Application.h"
#include "BackgroundPicture.h"
#include "MessageBoxes.h"
#include "System.h"
#include "solver.h"
#include "symbols.h"

TForm3* Form3 = nullptr;

namespace {

constexpr int kClientWidth = 696;
constexpr int kClientHeight = 694;
constexpr int kCellWidth = 17;
constexpr int kCellHeight = 16;

int CellLeft(int column) { return 2 + 19 * column + 2 * (column / 6); }
int CellTop(int row) { return 2 + 18 * row + 2 * (row / 6); }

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
  Form3 = this;
  qtlayer::SetBoxOwner(this);
  setObjectName(QStringLiteral("Form3"));
  setWindowTitle(QStringLiteral("Mosalix v1.8"));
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
    Trace("FormKeyPress", sender);
    FormKeyPress(sender, key);
  };

  // The controls, then the non-visual components.
  BuildCells();
  BuildMenus();
  BuildDialogs();

  // The window keeps the size of its client area below the menu bar.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  move(328, 138);

  // The sample grid: symbol r on the diagonal cell of row r.
  for (int r = 0; r < mosalix::kSide; ++r)
    cells_[mosalix::CellNumber(r, r)]->setText(QString(QChar::fromLatin1(mosalix::Symbols[r])));

  // The first tab stop takes the focus when the window first becomes active,
  // its content selected.
  cells_[1]->setFocus(Qt::OtherFocusReason);
  cells_[1]->selectAll();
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

  // Creation order is also the focus chain: Edit1, Button1, Edit2 ... Edit1296.
  // The button takes the focus only from a click, so Tab walks the cells in
  // number order and wraps from 1296 to 1.
  auto makeCell = [this](int n) {
    auto* cell = new qtlayer::CellEdit(Client);
    cell->setObjectName(QString::fromStdString(mosalix::CellName(n)));
    cell->setGeometry(CellLeft(mosalix::ColumnOf(n)), CellTop(mosalix::RowOf(n)), kCellWidth, kCellHeight);
    cell->onKeyPress = [this](QObject* sender, QChar& key) {
      Trace("EditKeyPress", sender);
      EditKeyPress(sender, key);
    };
    cell->onMouseMove = [this](QObject* sender, Qt::KeyboardModifiers shift, int x, int y) {
      Trace("FormMouseMove", sender);
      FormMouseMove(sender, shift, x, y);
    };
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

  // The grid on paper.
  Grille1 = MainMenu1->addMenu(QStringLiteral("Grille"));
  Grille1->setObjectName(QStringLiteral("Grille1"));
  Imprimer1 = AddItem(Grille1, "Imprimer1", "Imprimer…", &TForm3::Imprimer1Click, "Imprimer1Click");
  ExporterPDF1 = AddItem(Grille1, "ExporterPDF1", "Exporter en PDF…", &TForm3::ExporterPDF1Click, "ExporterPDF1Click");

  // The cells' context menu, one for all of them.
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  Couleur1 = AddItem(PopupMenu1, "Couleur1", "Couleur", &TForm3::Couleur1Click, "Couleur1Click");
  for (int n = 1; n <= mosalix::kCellCount; ++n) cells_[n]->popupMenu = PopupMenu1;
}

void TForm3::BuildDialogs() {
  // Plain objects, not widgets: each makes its Qt dialog when it is shown.
  OpenDialog1 = new qtlayer::FileDialog(qtlayer::FileDialog::Open, this);
  SaveDialog1 = new qtlayer::FileDialog(qtlayer::FileDialog::Save, this);
  ColorDialog1 = new qtlayer::ColorDialog(this);
  PrintDialog1 = new qtlayer::PrintDialog(this);
  SaveDialog2 = new qtlayer::FileDialog(qtlayer::FileDialog::Save, this);
}

TForm3::~TForm3() {
  delete OpenDialog1;
  delete SaveDialog1;
  delete ColorDialog1;
  delete PrintDialog1;
  delete SaveDialog2;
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

void TForm3::Pause(int ms) { qtlayer::Sleep(pauseMs >= 0 ? pauseMs : ms); }

void TForm3::Button1Click(QObject*) {
  running_ = true;
  struct RunEnd {
    TForm3* form;
    ~RunEnd() {
      form->running_ = false;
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
  if (running_) {
    closePending_ = true;
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}
