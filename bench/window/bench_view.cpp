// Figures of what the window shows beside the cells: a zoom change from 1 to
// 4 and back, laid out and repainted; the whole grid repainted with every
// candidate drawn (an empty grid: 1296 cells of 36 candidates) at 1, 2 and 4.
// Each figure is the median of --runs paints of the whole client area (all of
// it, also what a scroll area would hide) into an image, as the window paints
// its cells (Qt's offscreen platform by default).
//
// Usage: bench_view [--runs N]
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Application.h"
#include "Unit3.h"
#include "WindowView.h"
#include <QImage>

namespace {

void PaintAll(TForm3& form) {
  static QImage image;
  if (image.size() != form.Client->size()) image = QImage(form.Client->size(), QImage::Format_ARGB32_Premultiplied);
  form.Client->render(&image);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 21;
  for (int i = 1; i < argc; ++i)
    if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qtlayer::Application app(argc, argv);
  TForm3 form;
  form.show();
  QApplication::processEvents();

  // Zoom 1 -> 4 and 4 -> 1, each laid out and repainted.
  std::vector<double> in, out;
  for (int r = 0; r < runs; ++r) {
    QElapsedTimer t;
    t.start();
    form.View1->SetZoom(4);
    PaintAll(form);
    in.push_back(t.nsecsElapsed() / 1e6);
    t.restart();
    form.View1->SetZoom(1);
    PaintAll(form);
    out.push_back(t.nsecsElapsed() / 1e6);
  }
  std::printf("zoom 1 -> 4, laid out and repainted: %.1f ms (median of %d)\n", Median(in), runs);
  std::printf("zoom 4 -> 1, laid out and repainted: %.1f ms\n", Median(out));

  // Every cell empty, every candidate drawn.
  for (int n = 1; n <= 1296; ++n) form.WriteCellText(n, '\0');
  form.View1->ShowCandidates(true);
  for (double zoom : {1.0, 2.0, 4.0}) {
    form.View1->SetZoom(zoom);
    PaintAll(form);
    std::vector<double> full;
    for (int r = 0; r < runs; ++r) {
      QElapsedTimer t;
      t.start();
      PaintAll(form);
      full.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("whole grid, 46656 candidates, repainted at %.0f %%: %.1f ms (client %dx%d)\n", zoom * 100,
                Median(full), form.Client->width(), form.Client->height());
  }
  // The candidates computed and handed to the cells after a change.
  std::vector<double> refresh;
  for (int r = 0; r < runs; ++r) {
    QElapsedTimer t;
    t.start();
    form.View1->Refresh();
    refresh.push_back(t.nsecsElapsed() / 1e6);
  }
  std::printf("candidates of the 1296 cells computed and set: %.2f ms\n", Median(refresh));
  return 0;
}
