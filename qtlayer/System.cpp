#include "System.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPalette>
#include <QThread>

namespace qtlayer {

namespace {

int beepCount = 0;

}  // namespace

// ---------------------------------------------------------------- colours

QColor WindowBackground() { return QApplication::palette().color(QPalette::Base); }
QColor WindowText() { return QApplication::palette().color(QPalette::Text); }

// ---------------------------------------------------------------- beep

void Beep() {
  ++beepCount;
  QApplication::beep();
}

int BeepCount() { return beepCount; }

// ---------------------------------------------------------------- events

void ProcessPendingEvents() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void Sleep(int ms) {
  if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

}  // namespace qtlayer
