// What the window shows beside the cells' own texts and colours, and how
// large: the zoom, the status area under the grid (the hint's panel, the
// status line with the time played), the count of each symbol, the
// candidates or notes drawn small in empty cells, the dark theme, the pace of
// the "Solution" run; and the "Affichage" menu that sets them.
//
// The window as it is made has none of this: the status area appears at its
// first message, the menu once the program adds it (AddCommands). Until then
// the window is exactly its default self, 696 x 713.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QVariantMap>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QFont>

class QAction;
class QMenu;
class QScrollArea;
class QSettings;
class QTimer;
class StatusArea;
class SymbolCounts;
class TForm3;

class WindowView : public QObject {
 public:
  explicit WindowView(TForm3& form);
  ~WindowView() override;

  // The "Affichage" menu at the end of the menu bar, its keys, and the
  // choices remembered from the last session (zoom, what is shown, theme,
  // pace), read from `settings`.
  void AddCommands(QSettings& settings);
  // Where the choices are kept from one session to the next; null (as in
  // the window's tests) keeps nothing.
  std::function<std::unique_ptr<QSettings>()> settings;

  QMenu* Affichage1 = nullptr;
  QAction* ZoomAvant1 = nullptr;     // Ctrl++ and Ctrl+=
  QAction* ZoomArriere1 = nullptr;   // Ctrl+-
  QAction* TailleNormale1 = nullptr; // Ctrl+0
  QAction* Ajuster1 = nullptr;       // "Ajuster à l'écran", Ctrl+9
  QAction* Candidats1 = nullptr;     // "Afficher les candidats", F6
  QAction* Comptes1 = nullptr;       // "Compte par symbole", F7
  QAction* Horloge1 = nullptr;       // "Temps de jeu", F8
  QAction* Sombre1 = nullptr;        // "Thème sombre", F9
  QMenu* Vitesse1 = nullptr;         // "Vitesse de la solution"
  std::array<QAction*, 4> Paces{};   // 500 ms, 100 ms, 20 ms, none: Ctrl+1 .. Ctrl+4

  // ---- Zoom ----
  static constexpr double kMinZoom = 1, kMaxZoom = 4;
  // The steps of "Zoom avant" and "Zoom arrière".
  static const std::vector<double>& ZoomSteps();
  double Zoom() const { return zoom_; }
  // Lays the window out `zoom` times its size (clamped to 1..4); the window
  // stays inside the screen's available area, scrolling its grid when it is
  // larger than the area.
  void SetZoom(double zoom);
  void ZoomIn();
  void ZoomOut();
  // The largest zoom at which the whole window fits the screen's available area.
  double FitZoom() const;
  // Whether the grid is shown in a scroll area (the window would not fit).
  bool Scrolls() const { return scroll_ != nullptr; }

  // Where the window's top left corner must go for it to lie inside the
  // available area `area`, its frame `frame` (position and size with the
  // window system's decoration) wherever it is now.
  static QPoint InsideArea(const QRect& frame, const QRect& area);
  // Whether the screens are ones a person sees: not Qt's offscreen platform,
  // whose made-up 800 x 600 screen is kept out of the window's placement.
  static bool ShownToAPerson();
  // Moves the window inside its screen's available area when it is not.
  void KeepInScreen();

  // ---- Status ----
  void ShowStatus(const QString& text);
  StatusArea* Status() const { return status_; }
  SymbolCounts* Counts() const { return counts_; }

  // ---- Candidates, notes, counts: the grid as it stands ----
  // What the game tells: each cell's candidates and notes by index
  // (0..1295), bit s for symbol s. Without them, the candidates come from
  // the cells and the candidates struck by applied hints, and there are no
  // notes.
  using Masks = std::array<std::uint64_t, 1296>;
  std::function<Masks()> allCandidates;
  std::function<const Masks&()> allNotes;
  // The time played, in milliseconds, when the game counts it.
  std::function<std::int64_t()> elapsedMs;
  bool CandidatesShown() const;
  void ShowCandidates(bool shown);
  void ShowCounts(bool shown);
  void ShowClock(bool shown);
  // Called after every change of the grid, the notes or the struck candidates.
  void Refresh();

  // ---- Pace and theme ----
  // The pause after each placement of the "Solution" run, in ms; -1: the
  // run's own (500 ms).
  int PaceMs() const { return paceMs_; }
  void SetPace(int ms);
  bool Dark() const { return dark_; }
  void SetDark(bool dark);

  // Lays out everything under the grid and the window's size again.
  void Relayout();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Save(const char* key, const QVariant& value);
 public:
  // Writes the choices not yet written (they are, half a second after the
  // last change, and when the window goes).
  void Flush();

 private:
  void UpdateClock();
  void ApplyColours();
  StatusArea* MakeStatus();
  QRect AvailableArea() const;
  QSize FrameExtra() const;

  TForm3& form_;
  double zoom_ = 1;
  double laidOutZoom_ = 1;
  int paceMs_ = -1;
  bool dark_ = false;
  bool candidates_ = false;
  bool clock_ = false;
  StatusArea* status_ = nullptr;
  SymbolCounts* counts_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QTimer* clockTimer_ = nullptr;
  QPointer<QWidget> panel_;      // the hint's panel, once the window made it
  QFont buttonFont_;
  bool relayingOut_ = false;
  bool restoring_ = false;
  QVariantMap pending_;         // choices not yet written
  QTimer* saveTimer_ = nullptr;      // AddCommands puts the saved choices back
  bool pencilShown_ = false;     // some cell draws pencil marks
  bool placed_ = false;          // put inside the screen at its first show
};
