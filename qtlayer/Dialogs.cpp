#include "Dialogs.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>

#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMimeDatabase>
#include <QStringList>

#include "Prompter.h"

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

// Whether the first bytes of a file may be read to tell its type: a regular
// file of a file system that stores data. The kernel's own file systems make
// their files' bytes as they are read (reading /proc/kmsg waits for the next
// message, and takes it from whoever reads the log), and a FUSE server may
// never answer; their files are told by their names alone.
bool ContentMayBeRead(const QFileInfo& info) {
  const QByteArray path = QFile::encodeName(info.absoluteFilePath());
  struct statfs system {};
  struct stat st {};
  if (statfs(path.constData(), &system) != 0 || stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  constexpr unsigned long kFuse = 0x65735546;
  switch (static_cast<unsigned long>(system.f_type)) {
    case PROC_SUPER_MAGIC: case SYSFS_MAGIC: case DEBUGFS_MAGIC: case TRACEFS_MAGIC: case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC: case CGROUP2_SUPER_MAGIC: case BPF_FS_MAGIC: case EFIVARFS_MAGIC: case PSTOREFS_MAGIC:
    case kFuse:
      return false;
    default:
      return true;
  }
}

// The file list's icons and types as Qt's provider gives them, but that of a
// file whose bytes must not be read (ContentMayBeRead) comes from its name:
// the list of a folder never waits on a file.
class NameOnlyWhereUnsafe : public QFileIconProvider {
 public:
  QIcon icon(const QFileInfo& info) const override {
    if (info.isFile() && !ContentMayBeRead(info)) return QFileIconProvider::icon(QAbstractFileIconProvider::File);
    return QFileIconProvider::icon(info);
  }
  QString type(const QFileInfo& info) const override {
    if (info.isFile() && !ContentMayBeRead(info)) {
      const QMimeType mime = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
      return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }
    return QFileIconProvider::type(info);
  }
};

}  // namespace

bool FileDialog::Execute() { return (prompter_ ? *prompter_ : SystemPrompter()).File(*this); }

bool FileDialog::Show() {
  NameOnlyWhereUnsafe icons;  // outlives the dialog, which does not own it
  QFileDialog dialog(parent_);
  dialog.setIconProvider(&icons);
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

bool ColorDialog::Execute() { return (prompter_ ? *prompter_ : SystemPrompter()).Colour(*this); }

bool ColorDialog::Show() {
  // Custom colours live in QColorDialog's process-wide store.
  QColorDialog dialog(Color, parent_);
  dialog.setOption(QColorDialog::DontUseNativeDialog, true);  // French, as the file dialog
  if (dialog.exec() != QDialog::Accepted) return false;
  Color = dialog.selectedColor();
  return true;
}

}  // namespace qtlayer
