#include "Application.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QProxyStyle>
#include <QTranslator>
#include <exception>

#include "FrenchSupplement.h"
#include "MessageBoxes.h"

namespace qtlayer {

namespace {

// Tooltips with the timing of the original toolkit: shown after 500 ms at
// rest over a control.
class TipTimingStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_ToolTip_WakeUpDelay) return 500;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  setStyle(new TipTimingStyle);
}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ShowError(CurrentExceptionText());
    return false;
  }
}

bool Guard(const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (...) {
    ShowError(CurrentExceptionText());
    return false;
  }
}

QString CurrentExceptionText() {
  try {
    throw;
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  } catch (...) {
    return QStringLiteral("Erreur inconnue.");
  }
}

bool InstallFrenchTranslations() {
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  auto* translator = new QTranslator(QCoreApplication::instance());
  const bool found =
      translator->load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  if (found) {
    QCoreApplication::installTranslator(translator);
  } else {
    delete translator;
  }
  // The last installed is asked first.
  QCoreApplication::installTranslator(NewFrenchSupplement(QCoreApplication::instance()));
  return found;
}

}  // namespace qtlayer
