// The window's side of what it shows beside the cells (WindowView.h).
#include <QSettings>
#include <memory>

#include "Unit3.h"
#include "WindowView.h"

void TForm3::AddViewCommands() {
  View1->settings = [] { return std::make_unique<QSettings>(QStringLiteral("mosalix"), QStringLiteral("mosalix")); };
  const std::unique_ptr<QSettings> saved = View1->settings();
  View1->AddCommands(*saved);
}

void TForm3::ShowStatus(const QString& text) {
  status_ = text;
  View1->ShowStatus(text);
}
