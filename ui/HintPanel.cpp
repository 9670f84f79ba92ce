#include "HintPanel.h"

#include <QApplication>
#include <QPalette>

HintPanel::HintPanel(QWidget* client) : QLabel(client) {
  setObjectName(QStringLiteral("HintPanel"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setWordWrap(true);
  setTextFormat(Qt::PlainText);
  // The application's plain font, not the cells' bold one it would inherit:
  // each property set, so that none is taken from the client area.
  QFont plain = QApplication::font();
  plain.setFamily(plain.family());
  plain.setPointSizeF(plain.pointSizeF());
  plain.setWeight(QFont::Normal);
  setFont(plain);
  setMargin(4);
  setFrameShape(QFrame::Box);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QApplication::palette().color(QPalette::ToolTipBase));
  pal.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::ToolTipText));
  setPalette(pal);
  hide();
}

void HintPanel::ShowAbout(const QString& text, const std::vector<int>&) {
  setText(text);
  // The window's status area places it (ShowToParent) and grows by it.
  show();
}
