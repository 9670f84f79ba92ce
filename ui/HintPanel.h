// Where the window tells a hint or a verdict in words: a panel in the status
// area under the grid, in the colours of a tooltip, that the mouse goes
// through. It never lies over the cells: the window grows by its height
// while it is shown (see WindowView), and it goes away with the next change
// of the grid.
#pragma once

#include <QLabel>
#include <vector>

class HintPanel : public QLabel {
 public:
  // `client`: the window's client area, under whose grid the panel lies.
  explicit HintPanel(QWidget* client);

  // Shows `text`; `cells` (cell numbers 1..1296) are those the sentence is
  // about, which the panel, under the grid, never hides.
  void ShowAbout(const QString& text, const std::vector<int>& cells);
};
