#include "WindowView.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "BackgroundPicture.h"
#include "CellLayout.h"
#include "DarkTheme.h"
#include "HintPanel.h"
#include "StatusArea.h"
#include "SymbolCounts.h"
#include "Unit3.h"
#include "game.h"
#include "symbols.h"
#include "units.h"

namespace {

// The client area at 1: the grid, the button under it.
constexpr int kClientWidth = 696, kClientHeight = 694;
constexpr QPoint kPictureAt{3, 2};
constexpr QRect kButton{311, 665, 75, 25};

int Scaled(int v, double s) { return int(std::lround(v * s)); }

// A rectangle of the client area at 1, its edges scaled: neighbours stay
// neighbours, gaps stay gaps.
QRect ScaledRect(const QRect& r, double s) {
  const int left = Scaled(r.left(), s), top = Scaled(r.top(), s);
  return QRect(left, top, Scaled(r.left() + r.width(), s) - left, Scaled(r.top() + r.height(), s) - top);
}

// The candidates of every cell from the cells' texts, less `struck`.
std::array<std::uint64_t, mosalix::kCellCount> CandidatesFromCells(const TForm3& form) {
  std::array<std::uint64_t, mosalix::kSide> rows{}, columns{}, boxes{};
  std::array<int, mosalix::kCellCount> symbol{};
  for (int i = 0; i < mosalix::kCellCount; ++i) {
    const int s = mosalix::SymbolIndex(form.ReadCellText(i + 1)) - 1;
    symbol[i] = s;
    if (s < 0) continue;
    const int r = mosalix::CellRow(i), c = mosalix::CellColumn(i);
    rows[r] |= std::uint64_t{1} << s;
    columns[c] |= std::uint64_t{1} << s;
    boxes[mosalix::BoxOf(r, c)] |= std::uint64_t{1} << s;
  }
  std::array<std::uint64_t, mosalix::kCellCount> candidates{};
  const auto& struck = form.Struck();
  for (int i = 0; i < mosalix::kCellCount; ++i) {
    if (symbol[i] >= 0 || form.ReadCellText(i + 1) != '\0') continue;
    const int r = mosalix::CellRow(i), c = mosalix::CellColumn(i);
    candidates[i] = ~(rows[r] | columns[c] | boxes[mosalix::BoxOf(r, c)] | struck[i]) & mosalix::kFullMask;
  }
  return candidates;
}

}  // namespace

WindowView::WindowView(TForm3& form) : QObject(&form), form_(form) {
  setObjectName(QStringLiteral("View1"));
  buttonFont_ = form_.Button1->font();
  form_.installEventFilter(this);
}

WindowView::~WindowView() { Flush(); }

const std::vector<double>& WindowView::ZoomSteps() {
  static const std::vector<double> steps{1, 1.25, 1.5, 1.75, 2, 2.5, 3, 3.5, 4};
  return steps;
}

// ---------------------------------------------------------------- the menu

void WindowView::AddCommands(QSettings& saved) {
  if (Affichage1) return;
  Affichage1 = form_.MainMenu1->addMenu(QStringLiteral("&Affichage"));
  Affichage1->setObjectName(QStringLiteral("Affichage1"));
  auto item = [this](QMenu* menu, const char* name, const QString& caption, const QList<QKeySequence>& keys,
                     std::function<void()> run) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(keys);
    connect(action, &QAction::triggered, this, [run] { run(); });
    return action;
  };
  ZoomAvant1 = item(Affichage1, "ZoomAvant1", QStringLiteral("Zoom &avant"),
                    {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus)},
                    [this] { ZoomIn(); });
  ZoomArriere1 = item(Affichage1, "ZoomArriere1", QStringLiteral("Zoom a&rrière"),
                      {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, [this] { ZoomOut(); });
  TailleNormale1 = item(Affichage1, "TailleNormale1", QStringLiteral("Taille &normale"),
                        {QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { SetZoom(1); });
  Ajuster1 = item(Affichage1, "Ajuster1", QStringLiteral("A&juster à l'écran"), {QKeySequence(Qt::CTRL | Qt::Key_9)},
                  [this] { SetZoom(FitZoom()); });
  Affichage1->addSeparator();
  Candidats1 = item(Affichage1, "Candidats1", QStringLiteral("Afficher les &candidats"), {QKeySequence(Qt::Key_F6)},
                    [this] { ShowCandidates(Candidats1->isChecked()); });
  Candidats1->setCheckable(true);
  Comptes1 = item(Affichage1, "Comptes1", QStringLiteral("C&ompte par symbole"), {QKeySequence(Qt::Key_F7)},
                  [this] { ShowCounts(Comptes1->isChecked()); });
  Comptes1->setCheckable(true);
  Horloge1 = item(Affichage1, "Horloge1", QStringLiteral("&Temps de jeu"), {QKeySequence(Qt::Key_F8)},
                  [this] { ShowClock(Horloge1->isChecked()); });
  Horloge1->setCheckable(true);
  Sombre1 = item(Affichage1, "Sombre1", QStringLiteral("Thème &sombre"), {QKeySequence(Qt::Key_F9)},
                 [this] { SetDark(Sombre1->isChecked()); });
  Sombre1->setCheckable(true);
  Affichage1->addSeparator();
  Vitesse1 = Affichage1->addMenu(QStringLiteral("&Vitesse de la solution"));
  Vitesse1->setObjectName(QStringLiteral("Vitesse1"));
  const struct {
    const char* name;
    const char* caption;
    int ms;
  } paces[] = {{"Vitesse500", "&Normale (500 ms)", -1},
               {"Vitesse100", "&Rapide (100 ms)", 100},
               {"Vitesse20", "&Très rapide (20 ms)", 20},
               {"Vitesse0", "&Sans pause", 0}};
  for (int i = 0; i < 4; ++i) {
    const int ms = paces[i].ms;
    Paces[i] = item(Vitesse1, paces[i].name, QString::fromUtf8(paces[i].caption),
                    {QKeySequence(Qt::CTRL | (Qt::Key_1 + i))}, [this, ms] { SetPace(ms); });
    Paces[i]->setCheckable(true);
    Paces[i]->setData(ms);
  }

  // The last session's choices, put back without writing them again.
  restoring_ = true;
  const int pace = saved.value(QStringLiteral("affichage/vitesse"), -1).toInt();
  SetPace(pace == 100 || pace == 20 || pace == 0 ? pace : -1);
  if (saved.value(QStringLiteral("affichage/sombre"), false).toBool()) SetDark(true);
  if (saved.value(QStringLiteral("affichage/candidats"), false).toBool()) ShowCandidates(true);
  if (saved.value(QStringLiteral("affichage/comptes"), false).toBool()) ShowCounts(true);
  if (saved.value(QStringLiteral("affichage/horloge"), false).toBool()) ShowClock(true);
  const double zoom = saved.value(QStringLiteral("affichage/zoom"), 1.0).toDouble();
  if (zoom != 1) SetZoom(zoom);
  restoring_ = false;
  UpdateClock();
}

void WindowView::Save(const char* key, const QVariant& value) {
  if (!settings || restoring_) return;
  // Written a moment later, off the key that changed it, all at once.
  pending_.insert(QStringLiteral("affichage/") + QLatin1String(key), value);
  if (!saveTimer_) {
    saveTimer_ = new QTimer(this);
    saveTimer_->setSingleShot(true);
    saveTimer_->setInterval(500);
    connect(saveTimer_, &QTimer::timeout, this, [this] { Flush(); });
  }
  saveTimer_->start();
}

void WindowView::Flush() {
  if (pending_.isEmpty() || !settings) return;
  std::unique_ptr<QSettings> kept = settings();
  if (kept)
    for (auto it = pending_.constBegin(); it != pending_.constEnd(); ++it) kept->setValue(it.key(), it.value());
  pending_.clear();
}

// ---------------------------------------------------------------- zoom and layout

void WindowView::SetZoom(double zoom) {
  if (!std::isfinite(zoom)) zoom = 1;
  zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  zoom_ = zoom;
  Relayout();
  Save("zoom", zoom_);
}

void WindowView::ZoomIn() {
  for (double step : ZoomSteps())
    if (step > zoom_ + 1e-9) return SetZoom(step);
  QApplication::beep();
}

void WindowView::ZoomOut() {
  const auto& steps = ZoomSteps();
  for (auto it = steps.rbegin(); it != steps.rend(); ++it)
    if (*it < zoom_ - 1e-9) return SetZoom(*it);
  QApplication::beep();
}

QRect WindowView::AvailableArea() const {
  QScreen* screen = form_.screen() ? form_.screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1 << 15, 1 << 15);
}

QSize WindowView::FrameExtra() const {
  // The window system's decoration, once the window has been shown.
  return form_.frameGeometry().size() - form_.geometry().size();
}

double WindowView::FitZoom() const {
  const QRect area = AvailableArea();
  const QSize frame = FrameExtra();
  const int menu = form_.MainMenu1->sizeHint().height();
  const int below = form_.Client->height() - Scaled(kClientHeight, laidOutZoom_);
  const double belowAt1 = below / laidOutZoom_;
  const double across = double(area.width() - frame.width()) / kClientWidth;
  const double down = double(area.height() - frame.height() - menu) / (kClientHeight + belowAt1);
  double fit = std::min(across, down);
  fit = std::floor(fit * 20) / 20;  // whole steps of 5 %
  return std::clamp(fit, kMinZoom, kMaxZoom);
}

QPoint WindowView::InsideArea(const QRect& frame, const QRect& area) {
  QPoint at = frame.topLeft();
  if (frame.right() > area.right()) at.setX(area.right() - frame.width() + 1);
  if (frame.bottom() > area.bottom()) at.setY(area.bottom() - frame.height() + 1);
  at.setX(std::max(at.x(), area.left()));
  at.setY(std::max(at.y(), area.top()));
  return at;
}

bool WindowView::ShownToAPerson() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

void WindowView::KeepInScreen() {
  if (!ShownToAPerson()) return;
  const QRect frame = form_.frameGeometry();
  const QPoint at = InsideArea(frame, AvailableArea());
  if (at != frame.topLeft()) form_.move(at);
}

void WindowView::Relayout() {
  if (relayingOut_) return;
  relayingOut_ = true;
  const double s = zoom_;
  if (s != laidOutZoom_) {
    form_.Client->setUpdatesEnabled(false);
    for (int n = 1; n <= mosalix::kCellCount; ++n) {
      qtlayer::CellEdit* cell = form_.Cell(n);
      cell->SetScale(s);
      cell->setGeometry(ScaledRect(cell_layout::CellRect(n), s));
    }
    auto* picture = static_cast<BackgroundPicture*>(form_.Image1);
    picture->SetScale(s, kPictureAt);
    picture->move(Scaled(kPictureAt.x(), s), Scaled(kPictureAt.y(), s));
    form_.Button1->setGeometry(ScaledRect(kButton, s));
    QFont button = buttonFont_;
    if (s != 1) button.setPixelSize(Scaled(buttonFont_.pixelSize(), s));
    form_.Button1->setFont(button);
    if (status_) status_->SetScale(s);
    if (counts_) counts_->SetScale(s);
    form_.Client->setUpdatesEnabled(true);
    laidOutZoom_ = s;
  }
  // Under the grid, in order: the counts, the hint's panel, the status line.
  const int width = Scaled(kClientWidth, s);
  int y = Scaled(kClientHeight, s);
  if (counts_ && !counts_->isHidden()) {
    const int h = SymbolCounts::HeightAt(s);
    counts_->setGeometry(0, y, width, h);
    y += h;
  }
  HintPanel* panel = form_.HintPanel1;
  if (panel && !panel->isHidden()) {
    QFont plain = QApplication::font();
    plain.setFamily(plain.family());
    plain.setPointSizeF(plain.pointSizeF() * s);
    plain.setWeight(QFont::Normal);
    if (panel->font() != plain) panel->setFont(plain);
    const int margin = Scaled(4, s);
    const int w = width - 2 * margin;
    const int h = panel->heightForWidth(w);
    panel->setGeometry(margin, y + margin / 2, w, h);
    y += h + margin;
  }
  if (status_ && !status_->isHidden()) {
    const int h = StatusArea::HeightAt(s);
    status_->setGeometry(0, y, width, h);
    y += h;
  }
  form_.Client->setFixedSize(width, y);

  // The window inside the screen's available area: past it, the grid scrolls.
  const QRect area = AvailableArea();
  const QSize frame = FrameExtra();
  const int menu = form_.MainMenu1->sizeHint().height();
  const QSize room(area.width() - frame.width(), area.height() - frame.height() - menu);
  const bool fits = !ShownToAPerson() || (width <= room.width() && y <= room.height());
  QWidget* focused = QApplication::focusWidget();
  const bool wraps = fits == bool(scroll_);
  // The client area moves between the window and the scroll area without
  // ever being a window of its own.
  if (fits && scroll_) {
    // The scroll area would go on moving the client area to its own origin.
    form_.Client->removeEventFilter(scroll_);
    form_.Client->setParent(&form_);
    // Gone at once: left for later, it would still move the client area.
    delete form_.takeCentralWidget();
    scroll_ = nullptr;
    form_.setCentralWidget(form_.Client);
  } else if (!fits && !scroll_) {
    scroll_ = new QScrollArea(&form_);
    scroll_->setObjectName(QStringLiteral("Defilement"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidgetResizable(false);
    scroll_->setWidget(form_.Client);  // out of the window's layout
    form_.setCentralWidget(scroll_);
    // Shown now, not when the layout would show it, at the next turn of the
    // event loop: laid out meanwhile without a visible central widget, the
    // window would be sized to nothing, which unmaps it on X11 and sends the
    // input focus to the root window, where nothing gives it back without a
    // window manager (and where one would take the window as withdrawn).
    scroll_->show();
    connect(qApp, &QApplication::focusChanged, scroll_, [this](QWidget*, QWidget* now) {
      if (scroll_ && now && form_.Client->isAncestorOf(now)) scroll_->ensureWidgetVisible(now, 8, 8);
    });
  }
  if (scroll_) {
    const int bar = scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int w = std::min(width + (y > room.height() ? bar : 0), room.width());
    const int h = std::min(y + (width > room.width() ? bar : 0), room.height());
    scroll_->setFixedSize(w, h);
  }
  if (wraps) {
    // Moving the client area in or out of the scroll area takes the focus
    // from the cell that had it (the window keeps its own): it comes back.
    form_.Client->show();
    if (focused && form_.Client->isAncestorOf(focused)) focused->setFocus(Qt::OtherFocusReason);
  }
  if (QLayout* layout = form_.layout()) {
    // The client area came back hidden: laid out again now that it shows.
    if (wraps) layout->invalidate();
    layout->activate();
    // Back from the scroll area, the client area is where the layout has
    // always had it, under the menu bar, though the layout no longer moves it.
    if (wraps && !scroll_) form_.Client->move(0, form_.menuWidget() ? form_.menuWidget()->height() : 0);
  }
  if (form_.isVisible()) KeepInScreen();
  relayingOut_ = false;
}

bool WindowView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &form_) {
    switch (event->type()) {
      case QEvent::Show:
        // Its first time, before the window system maps it: inside the
        // screen's available area from its first frame on.
        if (!placed_) {
          placed_ = true;
          KeepInScreen();
        }
        // Once shown, the decoration is known: the window inside the area again.
        QTimer::singleShot(0, this, [this] {
          KeepInScreen();
          if (scroll_ || Scaled(kClientWidth, zoom_) + FrameExtra().width() > AvailableArea().width()) Relayout();
        });
        break;
      case QEvent::Resize:
        // A window grown by its zoom or its status area stays on the screen
        // (a person may still move it where they like).
        if (form_.isVisible()) QTimer::singleShot(0, this, [this] { KeepInScreen(); });
        break;
      case QEvent::ScreenChangeInternal:
        QTimer::singleShot(0, this, [this] { Relayout(); });
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------- status

StatusArea* WindowView::MakeStatus() {
  if (!status_) {
    status_ = new StatusArea(form_.Client);
    status_->SetScale(zoom_);
    if (dark_) status_->SetColours(dark_theme::kClient, dark_theme::kText);
    status_->show();
  }
  return status_;
}

void WindowView::ShowStatus(const QString& text) {
  const bool made = status_ != nullptr;
  MakeStatus()->SetMessage(text);
  if (!made) Relayout();
}

void WindowView::ShowClock(bool shown) {
  clock_ = shown;
  if (Horloge1) Horloge1->setChecked(shown);
  Save("horloge", shown);
  if (shown && !clockTimer_) {
    clockTimer_ = new QTimer(this);
    clockTimer_->setInterval(1000);
    connect(clockTimer_, &QTimer::timeout, this, [this] { UpdateClock(); });
  }
  if (clockTimer_) shown ? clockTimer_->start() : clockTimer_->stop();
  UpdateClock();
}

void WindowView::UpdateClock() {
  if (Horloge1) Horloge1->setEnabled(bool(elapsedMs));
  if (!clock_ || !elapsedMs) {
    if (status_) status_->SetClock(QString());
    return;
  }
  const QString text = QString::fromStdString(mosalix::game::Game::ElapsedText(elapsedMs()));
  const bool made = status_ != nullptr;
  MakeStatus()->SetClock(QStringLiteral("Temps de jeu : ") + text);
  if (!made) Relayout();
}

// ---------------------------------------------------------------- candidates, notes, counts

bool WindowView::CandidatesShown() const { return candidates_; }

void WindowView::ShowCandidates(bool shown) {
  candidates_ = shown;
  if (Candidats1) Candidats1->setChecked(shown);
  Save("candidats", shown);
  Refresh();
}

void WindowView::ShowCounts(bool shown) {
  if (Comptes1) Comptes1->setChecked(shown);
  Save("comptes", shown);
  if (shown && !counts_) {
    counts_ = new SymbolCounts(form_.Client);
    counts_->SetScale(zoom_);
    if (dark_) counts_->SetColours(dark_theme::kCell, dark_theme::kText, dark_theme::kComplete);
    counts_->onClicked = [this](int symbol) { form_.Highlight(symbol); };
  }
  if (counts_) counts_->setVisible(shown);
  Relayout();
  Refresh();
}

void WindowView::Refresh() {
  // The hint's panel shown, hidden or changed: the window's height follows.
  if (HintPanel* panel = form_.HintPanel1) {
    const QString text = panel->isHidden() ? QString() : panel->text();
    if (panel_ != panel || panel->property("laidOut").toString() != text) {
      panel_ = panel;
      panel->setProperty("laidOut", text);
      Relayout();
    }
  }
  if (counts_ && !counts_->isHidden()) {
    std::array<int, 36> counts{};
    for (int n = 1; n <= mosalix::kCellCount; ++n) {
      const int s = mosalix::SymbolIndex(form_.ReadCellText(n)) - 1;
      if (s >= 0) ++counts[s];
    }
    counts_->SetCounts(counts, form_.Highlighted());
  }
  static const Masks none{};
  const Masks& notes = allNotes ? allNotes() : none;
  const bool anyNotes = std::any_of(notes.begin(), notes.end(), [](std::uint64_t m) { return m != 0; });
  if (!candidates_ && !anyNotes && !pencilShown_) return;
  Masks candidates{};
  if (candidates_) candidates = allCandidates ? allCandidates() : CandidatesFromCells(form_);
  bool any = false;
  for (int n = 1; n <= mosalix::kCellCount; ++n) {
    qtlayer::CellPencil pencil;
    if (form_.ReadCellText(n) == '\0') {
      // A cell's notes are the person's own: they show instead of its candidates.
      if (notes[n - 1] != 0) {
        pencil = {notes[n - 1], qtlayer::CellPencil::Notes};
      } else if (candidates_) {
        pencil = {candidates[n - 1], qtlayer::CellPencil::Candidates};
      }
    }
    any = any || pencil.symbols != 0;
    form_.Cell(n)->SetPencil(pencil);
  }
  pencilShown_ = any;
}

// ---------------------------------------------------------------- pace and theme

void WindowView::SetPace(int ms) {
  paceMs_ = ms;
  for (QAction* pace : Paces)
    if (pace) pace->setChecked(pace->data().toInt() == ms);
  Save("vitesse", ms);
}

void WindowView::SetDark(bool dark) {
  dark_ = dark;
  if (Sombre1) Sombre1->setChecked(dark);
  Save("sombre", dark);
  ApplyColours();
}

void WindowView::ApplyColours() {
  qtlayer::CellLook look;
  auto* picture = static_cast<BackgroundPicture*>(form_.Image1);
  QPalette client = form_.Client->palette();
  if (dark_) {
    look = dark_theme::CellLookDark();
    picture->SetColours(dark_theme::kField, dark_theme::kLines);
    client.setColor(QPalette::Window, QColor::fromRgba(dark_theme::kClient));
    if (status_) status_->SetColours(dark_theme::kClient, dark_theme::kText);
    if (counts_) counts_->SetColours(dark_theme::kCell, dark_theme::kText, dark_theme::kComplete);
  } else {
    picture->SetColours(BackgroundPicture::kField, BackgroundPicture::kLineColour);
    client.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    if (status_) status_->SetColours(QApplication::palette().color(QPalette::Button).rgba(),
                                     QApplication::palette().color(QPalette::WindowText).rgba());
    if (counts_) counts_->SetColours(0xFFFFFFFF, 0xFF000000, SymbolCounts::kComplete);
  }
  qtlayer::CellEdit::look = look;
  form_.Client->setPalette(client);
  for (int n = 1; n <= mosalix::kCellCount; ++n) form_.Cell(n)->update();
}
