// The file and colour dialogs read as French whatever the system's locale:
// run under LANG=C.UTF-8 and under a French LANG by the test command. Every
// toolkit text they show (titles, labels, buttons, tips, menus, column
// headers, lists) is compared with the same dialog shown before the French
// texts were installed, and the file list's types, sizes and dates are read.
#include <QAbstractButton>
#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMap>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <unistd.h>

#include <functional>
#include <set>

#include "Application.h"
#include "Dialogs.h"
#include "window_fixture.h"

namespace {

using Texts = std::set<QString>;

// The toolkit's own texts in a dialog, as shown: window title, labels,
// buttons, tips, actions (the list's menu and the header's), column headers,
// the sidebar's places and the items of its lists. Paths are left out: they
// are the user's, in any language.
Texts ToolkitTexts(QWidget* dialog) {
  Texts texts;
  auto add = [&](const QString& text) {
    if (!text.trimmed().isEmpty() && !text.startsWith(QLatin1Char('/'))) texts.insert(text);
  };
  add(dialog->windowTitle());
  for (QAction* action : dialog->findChildren<QAction*>()) {
    add(action->text());
    add(action->toolTip());
  }
  for (QWidget* widget : dialog->findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(dialog)) continue;
    add(widget->toolTip());
    add(widget->accessibleName());
    if (auto* label = qobject_cast<QLabel*>(widget)) add(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) add(button->text());
    if (auto* combo = qobject_cast<QComboBox*>(widget))
      for (int i = 0; i < combo->count(); ++i) add(combo->itemText(i));
    if (auto* header = qobject_cast<QHeaderView*>(widget))
      for (int i = 0; i < header->count(); ++i) add(header->model()->headerData(i, Qt::Horizontal).toString());
  }
  if (auto* sidebar = dialog->findChild<QListView*>(QStringLiteral("sidebar"))) {
    // The places other than folders of the user's: "Computer".
    for (int row = 0; row < sidebar->model()->rowCount(); ++row) {
      const QModelIndex place = sidebar->model()->index(row, 0);
      if (place.data(Qt::ToolTipRole).toString() != QDir::homePath()) add(place.data().toString());
    }
  }
  return texts;
}

// Runs `show`, which shows a dialog modally, and hands the dialog to `read`
// once it is up; the dialog is then cancelled.
void WhileShown(const std::function<void()>& show, const std::function<void(QDialog*)>& read) {
  const windowtest::WhenShown watch([] { return QApplication::activeModalWidget(); },
                                    [&](QWidget* shown) {
                                      read(qobject_cast<QDialog*>(shown));
                                      qobject_cast<QDialog*>(shown)->reject();
                                    });
  show();
}

// The detail view of a file dialog, once it lists `count` entries of `folder`
// with their types.
QTreeView* DetailView(QFileDialog* dialog, const QString& folder, int count) {
  dialog->setViewMode(QFileDialog::Detail);
  auto* files = dialog->findChild<QFileSystemModel*>();
  auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!files || !view) return nullptr;
  const bool listed = QTest::qWaitFor(
      [&] {
        const QModelIndex root = files->index(folder);
        if (files->rowCount(root) != count) return false;
        for (int row = 0; row < count; ++row)
          if (files->index(row, 2, root).data().toString().isEmpty()) return false;
        return true;
      },
      5000);
  return listed ? view : nullptr;
}

// Column `column` of the detail view's row named `name`.
QString Cell(QTreeView* view, const QString& name, int column) {
  const QAbstractItemModel* model = view->model();
  for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
    if (model->index(row, 0, view->rootIndex()).data().toString() == name)
      return model->index(row, column, view->rootIndex()).data().toString();
  }
  return QStringLiteral("<no row %1>").arg(name);
}

}  // namespace

class FrenchDialogsTest : public QObject {
  Q_OBJECT

  QTemporaryDir folder;
  Texts english;  // the same dialogs' texts before the French ones were installed
  QString englishFolderType;
  QString englishComment;  // the grid file's type, as the system's file types name it in English
  const QString filter = QStringLiteral("fichier SUDOKU *.sdk (*.sdk)");

  QString Path(const QString& name) const { return folder.filePath(name); }

  // The texts of `french` that the dialogs also showed in English, but for
  // those the two languages share.
  QStringList StillEnglish(const Texts& french, const Texts& shared) const {
    QStringList left;
    for (const QString& text : french)
      if (english.count(text) && !shared.count(text)) left << text;
    return left;
  }

 private slots:
  void initTestCase() {
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("dossier")));
    const QDateTime modified(QDate(2024, 3, 5), QTime(14, 7));
    for (const auto& [name, bytes] : {std::pair{"grille.sdk", 1368}, std::pair{"petite.sdk", 12}}) {
      QFile file(Path(QString::fromLatin1(name)));
      QVERIFY(file.open(QIODevice::WriteOnly));
      QCOMPARE(file.write(QByteArray(bytes, '7')), qint64(bytes));
      QVERIFY(file.flush());  // written before the time is set, not after
      QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    // Qt's dialogs as they are without the French texts: the toolkit's own
    // English.
    for (auto mode : {QFileDialog::AcceptOpen, QFileDialog::AcceptSave}) {
      QFileDialog dialog(nullptr, QString(), folder.path(), filter);
      dialog.setOption(QFileDialog::DontUseNativeDialog, true);
      dialog.setAcceptMode(mode);
      WhileShown([&] { dialog.exec(); },
                 [&](QDialog* shown) {
                   auto* files = qobject_cast<QFileDialog*>(shown);
                   QTreeView* view = DetailView(files, folder.path(), 3);
                   QVERIFY(view);
                   englishFolderType = Cell(view, QStringLiteral("dossier"), 2);
                   english.merge(ToolkitTexts(shown));
                 });
    }
    QColorDialog colours;
    colours.setOption(QColorDialog::DontUseNativeDialog, true);
    WhileShown([&] { colours.exec(); }, [&](QDialog* shown) { english.merge(ToolkitTexts(shown)); });
    QCOMPARE(englishFolderType, QStringLiteral("Folder"));
    QLocale::setDefault(QLocale(QLocale::English));
    englishComment = QMimeDatabase().mimeTypeForFile(Path(QStringLiteral("grille.sdk"))).comment();
    QVERIFY(english.count(QStringLiteral("Cancel")));
    QVERIFY(english.count(QStringLiteral("&Basic colors")));

    QVERIFY(qtlayer::InstallFrenchTranslations());
  }

  void fileDialog_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("accept");
    QTest::newRow("open") << int(qtlayer::FileDialog::Open) << "&Ouvrir";
    QTest::newRow("save") << int(qtlayer::FileDialog::Save) << "&Enregistrer";
  }
  void fileDialog() {
    QFETCH(int, kind);
    QFETCH(QString, accept);
    qtlayer::FileDialog dialog{qtlayer::FileDialog::Kind(kind)};
    dialog.Filter = QStringLiteral("fichier SUDOKU *.sdk|*.sdk");
    dialog.FileName = Path(QStringLiteral("grille.sdk"));
    Texts french;
    QString folderType, fileType, bigSize, smallSize, folderSize, date;
    WhileShown([&] { dialog.Execute(); },
               [&](QDialog* shown) {
                 auto* files = qobject_cast<QFileDialog*>(shown);
                 QTreeView* view = DetailView(files, folder.path(), 3);
                 QVERIFY(view);
                 folderType = Cell(view, QStringLiteral("dossier"), 2);
                 fileType = Cell(view, QStringLiteral("grille.sdk"), 2);
                 folderSize = Cell(view, QStringLiteral("dossier"), 1);
                 bigSize = Cell(view, QStringLiteral("grille.sdk"), 1);
                 smallSize = Cell(view, QStringLiteral("petite.sdk"), 1);
                 date = Cell(view, QStringLiteral("petite.sdk"), 3);
                 french = ToolkitTexts(shown);
               });
    QCOMPARE(folderType, QStringLiteral("Dossier"));
    // The system's name for the file's type, in French.
    QCOMPARE(fileType, QMimeDatabase().mimeTypeForFile(Path(QStringLiteral("grille.sdk"))).comment());
    QVERIFY2(fileType != englishComment, qPrintable(fileType));
    QCOMPARE(folderSize, QString());
    QCOMPARE(bigSize, QStringLiteral("1,34 Kio"));
    QCOMPARE(smallSize, QStringLiteral("12 octets"));
    QCOMPARE(date, QStringLiteral("05/03/2024 14:07"));
    QVERIFY(french.count(accept));
    QVERIFY(french.count(QStringLiteral("Annuler")));
    QVERIFY(french.count(QStringLiteral("Ordinateur")));
    QVERIFY(french.count(QStringLiteral("Dernière modification")));
    // Nothing left in English, but the texts the two languages share.
    const QStringList left = StillEnglish(french, {QStringLiteral("Type"), filter});
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(" | "))));
  }

  // A folder whose files make their bytes as they are read (/proc: reading
  // kmsg waits for the kernel's next message) is listed without reading any:
  // the types come from the names, and the dialog closes. A hang would be
  // ended by the alarm (a guard against waiting for ever, not a time limit).
  void fileDialogReadsNoFileOfProc() {
    alarm(120);
    qtlayer::FileDialog dialog{qtlayer::FileDialog::Open};
    dialog.Filter = QStringLiteral("tous les fichiers|*");
    dialog.FileName = QStringLiteral("/proc/version");
    QMap<QString, QString> types;
    WhileShown([&] { dialog.Execute(); },
               [&](QDialog* shown) {
                 auto* files = qobject_cast<QFileDialog*>(shown);
                 files->setViewMode(QFileDialog::Detail);
                 auto* model = files->findChild<QFileSystemModel*>();
                 QVERIFY(model);
                 const bool listed = QTest::qWaitFor(
                     [&] {
                       const QModelIndex root = model->index(QStringLiteral("/proc"));
                       types.clear();
                       for (int row = 0; row < model->rowCount(root); ++row) {
                         const QString name = model->index(row, 0, root).data().toString();
                         if (name == QStringLiteral("version") || name == QStringLiteral("kmsg"))
                           types[name] = model->index(row, 2, root).data().toString();
                       }
                       return types.size() == 2 && !types.value(QStringLiteral("version")).isEmpty() &&
                              !types.value(QStringLiteral("kmsg")).isEmpty();
                     },
                     30000);
                 QVERIFY2(listed, "the types of /proc/version and /proc/kmsg were never listed");
               });
    alarm(0);
    for (const QString& name : {QStringLiteral("version"), QStringLiteral("kmsg")}) {
      const QString byName = QMimeDatabase()
                                 .mimeTypeForFile(QFileInfo(QStringLiteral("/proc/") + name), QMimeDatabase::MatchExtension)
                                 .comment();
      QCOMPARE(types.value(name), byName);
    }
  }

  void colourDialog() {
    qtlayer::ColorDialog dialog;
    Texts french;
    WhileShown([&] { dialog.Execute(); }, [&](QDialog* shown) { french = ToolkitTexts(shown); });
    QVERIFY(french.count(QStringLiteral("Couleurs de &base")));
    QVERIFY(french.count(QStringLiteral("Annuler")));
    const QStringList left = StillEnglish(french, {QStringLiteral("OK")});
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(" | "))));
  }
};

int main(int argc, char** argv) {
  // Qt's file dialog keeps its last folder and history in the user's
  // settings, and the next dialog opens there: this test's own settings, so
  // that the /proc it shows never reaches another program's dialogs.
  QTemporaryDir settings;
  if (!settings.isValid()) return 1;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
  // The program's application object; the French texts come in initTestCase,
  // once the dialogs have been read without them.
  qtlayer::Application app(argc, argv);
  FrenchDialogsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "french_dialogs_test.moc"
