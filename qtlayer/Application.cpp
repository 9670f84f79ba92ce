#include "Application.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QProxyStyle>
#include <QTranslator>
#include <exception>
#include <mutex>
#include <vector>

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

// Qt's messages while the application object is made, and what to do when
// it cannot open a display. Qt reports that with a fatal message, after which
// it aborts; the platform is then still unnamed, which tells that failure
// from any other.
struct HeldMessage {
  QtMsgType type;
  QByteArray category, file, function;
  int line;
  QString text;
};
std::mutex heldMutex;  // Qt may report from threads of its own
std::vector<HeldMessage> held;
Application::NoDisplay noDisplayCall = nullptr;
QtMessageHandler previousHandler = nullptr;

// Hands the messages held so far to the handler that was there before.
void PassHeldMessages() {
  std::vector<HeldMessage> messages;
  {
    const std::lock_guard<std::mutex> lock(heldMutex);
    messages.swap(held);
  }
  for (const HeldMessage& m : messages) {
    const QMessageLogContext context(m.file.isNull() ? nullptr : m.file.constData(), m.line,
                                     m.function.isNull() ? nullptr : m.function.constData(),
                                     m.category.isNull() ? nullptr : m.category.constData());
    previousHandler(m.type, context, m.text);
  }
}

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg && QGuiApplication::platformName().isEmpty()) {
    // Qt's own account of its plugins is for whoever asks for it.
    if (qEnvironmentVariableIsSet("QT_DEBUG_PLUGINS")) PassHeldMessages();
    noDisplayCall();
  }
  if (type == QtFatalMsg) {
    PassHeldMessages();
    previousHandler(type, context, text);  // Qt aborts on return
    return;
  }
  const std::lock_guard<std::mutex> lock(heldMutex);
  held.push_back({type, context.category, context.file, context.function, context.line, text});
}

// Runs before QApplication's constructor: it is the first argument's value.
int& HoldMessages(int& argc, Application::NoDisplay noDisplay) {
  if (noDisplay != nullptr) {
    noDisplayCall = noDisplay;
    previousHandler = qInstallMessageHandler(HoldMessage);
  }
  return argc;
}

void StopHoldingMessages() {
  if (noDisplayCall == nullptr) return;
  qInstallMessageHandler(previousHandler);
  PassHeldMessages();
}

}  // namespace

Application::Application(int& argc, char** argv, NoDisplay noDisplay)
    : QApplication(HoldMessages(argc, noDisplay), argv) {
  StopHoldingMessages();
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
