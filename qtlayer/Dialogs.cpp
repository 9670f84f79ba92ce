#include "Dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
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

// The file list's size and date columns in the program's language. Qt writes
// them by the system's locale ("12 bytes", "3/5/24 2:07 PM" under C.UTF-8),
// which a program cannot set; its other columns pass through unchanged.
class ProgramLocaleColumns : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    enum { kSizeColumn = 1, kDateColumn = 3 };  // QFileSystemModel's
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files || (index.column() != kSizeColumn && index.column() != kDateColumn))
      return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    const QLocale locale;  // the program's
    if (index.column() == kDateColumn) return locale.toString(files->lastModified(source), QLocale::ShortFormat);
    return files->isDir(source) ? QString() : locale.formattedDataSize(files->size(source));
  }
};

}  // namespace

std::function<bool(FileDialog& dialog)> FileDialog::scriptHook;
std::function<bool(ColorDialog& dialog)> ColorDialog::scriptHook;

bool FileDialog::Execute() {
  if (scriptHook) return scriptHook(*this);
  QFileDialog dialog(parent_);
  // Qt's own dialog, not the desktop's: its texts, numbers and dates follow
  // the program's language instead of the desktop's.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setProxyModel(new ProgramLocaleColumns(&dialog));
  dialog.setAcceptMode(kind_ == Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Any name is accepted, existing or not, and nothing is asked on overwrite.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setDefaultSuffix(QString());
  dialog.setNameFilter(QtFilter(Filter));
  if (!FileName.isEmpty()) {
    dialog.selectFile(FileName);
  } else if (!Directory.isEmpty()) {
    dialog.setDirectory(Directory);
  }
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
  dialog.setOption(QColorDialog::DontUseNativeDialog, true);  // French, as the file dialog
  if (dialog.exec() != QDialog::Accepted) return false;
  Color = dialog.selectedColor();
  return true;
}

}  // namespace qtlayer
