#include "Dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QStringList>

namespace qtlayer {

namespace {

// VCL's filter notation "description|pattern|description|pattern" to Qt's
// "description (pattern);;description (pattern)"; patterns listed with ';'
// become space-separated.
QString QtFilter(const QString& filter) {
  if (filter.isEmpty()) return {};
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList entries;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    entries << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  if (parts.size() % 2 == 1) entries << parts.back();
  return entries.join(QStringLiteral(";;"));
}

}  // namespace

std::function<bool(FileDialog& dialog)> FileDialog::scriptHook;
std::function<bool(ColorDialog& dialog)> ColorDialog::scriptHook;

bool FileDialog::Execute() {
  if (scriptHook) return scriptHook(*this);
  QFileDialog dialog(parent_);
  dialog.setAcceptMode(kind_ == Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Any name is accepted, existing or not, and nothing is asked on overwrite.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setDefaultSuffix(QString());
  dialog.setNameFilter(QtFilter(Filter));
  if (!FileName.isEmpty()) dialog.selectFile(FileName);
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return false;
  FileName = chosen.front();
  return true;
}

bool ColorDialog::Execute() {
  if (scriptHook) return scriptHook(*this);
  // Custom colours live in QColorDialog's process-wide store.
  QColorDialog dialog(Color, parent_);
  if (dialog.exec() != QDialog::Accepted) return false;
  Color = dialog.selectedColor();
  return true;
}

}  // namespace qtlayer
