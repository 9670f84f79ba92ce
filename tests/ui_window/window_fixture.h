// Shared by the window tests: the layout figures as the window must show
// them, the sample grid files, and a way to answer a modal box or dialog that
// the code under test opens with exec().
#pragma once

#include <QApplication>
#include <QFile>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <string>

#include "Unit3.h"
#include "geometry.h"

namespace windowtest {

// Cell n's rectangle in the client area: columns at a pitch of 19 and rows of
// 18 pixels, 2 more pixels between boxes, cells 17 x 16.
inline QRect CellRect(int n) {
  const int c = mosalix::ColumnOf(n);
  const int r = mosalix::RowOf(n);
  return QRect(2 + 19 * c + 2 * (c / 6), 2 + 18 * r + 2 * (r / 6), 17, 16);
}

// The red lines of the background picture, in the picture's coordinates,
// inclusive, as the window's layout table gives them.
struct PictureLine {
  const char* name;
  int x0, x1, y0, y1;
};
inline constexpr PictureLine kPictureLines[] = {
    {"vertical 1", 112, 114, 0, 655},           {"vertical 2", 229, 231, 0, 655},
    {"vertical 3", 344, 346, 1, 655},           {"vertical 4", 461, 463, 1, 655},
    {"vertical 5", 576, 578, 1, 655},           {"horizontal 1", 0, 691, 107, 109},
    {"horizontal 2", 1, 690, 217, 219},         {"horizontal 3", 0, 688, 327, 329},
    {"horizontal 4", 4, 691, 437, 439},         {"horizontal 5 left", 4, 348, 548, 550},
    {"horizontal 5 right", 344, 691, 547, 549},
};
inline constexpr QRgb kField = 0xFFECE9D8;
inline constexpr QRgb kRed = 0xFFFF0000;

// The colour the picture must have at (x, y) of its own coordinates.
inline QRgb ExpectedPicturePixel(int x, int y) {
  for (const PictureLine& line : kPictureLines)
    if (x >= line.x0 && x <= line.x1 && y >= line.y0 && y <= line.y1) return kRed;
  return kField;
}

// A sample grid file of the tests' folder, as 1296 characters ('\0' empty).
inline std::array<char, mosalix::kCellCount> ReadGrid(const QString& name) {
  QFile file(QStringLiteral(MOSALIX_TEST_GRID_DIR "/") + name);
  std::array<char, mosalix::kCellCount> cells{};
  if (!file.open(QIODevice::ReadOnly)) qFatal("cannot open %s", qPrintable(file.fileName()));
  for (int r = 0; r < mosalix::kSide; ++r) {
    const QByteArray line = file.readLine();
    for (int c = 0; c < mosalix::kSide; ++c) {
      const char ch = c < line.size() ? line[c] : ' ';
      cells[mosalix::CellNumber(r, c) - 1] = (ch == ' ' || ch == '\r' || ch == '\n') ? '\0' : ch;
    }
  }
  return cells;
}

inline void LoadIntoWindow(TForm3& form, const std::array<char, mosalix::kCellCount>& cells) {
  for (int n = 1; n <= mosalix::kCellCount; ++n) form.WriteCellText(n, cells[n - 1]);
}

// While in scope, polls for a widget that `find` returns (a modal dialog, a
// popup) while the code under test sits in its exec(), and hands it to `act`,
// which must close it. If nothing shows within 5 s, every modal or popup
// widget is closed so that the test fails instead of hanging.
class WhenShown {
 public:
  WhenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> act)
      : find_(std::move(find)), act_(std::move(act)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }
  WhenShown(const WhenShown&) = delete;
  WhenShown& operator=(const WhenShown&) = delete;

 private:
  void Poll() {
    QWidget* shown = find_();
    if (shown && shown->isVisible()) {
      timer_.stop();
      act_(shown);
      if (shown->isVisible()) shown->close();  // act failed before closing it
      return;
    }
    if ((elapsed_ += 10) > 5000) {
      timer_.stop();
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    }
  }

  std::function<QWidget*()> find_;
  std::function<void(QWidget*)> act_;
  QTimer timer_;
  int elapsed_ = 0;
};

}  // namespace windowtest
