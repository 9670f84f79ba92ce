// Where the window tells a hint or a verdict in words: a panel over the
// grid, in the colours of a tooltip, that the mouse goes through. The window
// keeps its specified size, so the panel cannot have a place of its own
// beside the grid; it goes where it hides the fewest of the cells its
// sentence is about, and goes away with the next change of the grid.
#pragma once

#include <QLabel>
#include <vector>

class HintPanel : public QLabel {
 public:
  // `client`: the window's client area, whose grid the panel lies over.
  explicit HintPanel(QWidget* client);

  // Shows `text` over the grid, away from `cells` (cell numbers 1..1296).
  void ShowAbout(const QString& text, const std::vector<int>& cells);

  // The places tried, best first, for a panel `height` pixels high: along
  // the bottom and the top of the grid, then over each quarter of it.
  static std::vector<QRect> Places(int height);
};
