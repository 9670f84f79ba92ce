// The window's commands driven as a user drives them: real key and mouse
// events on the real cells, menu items triggered, the file and colour dialogs
// and the message boxes answered by the window's scripted prompter.
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "Application.h"
#include "CellEdit.h"
#include "Dialogs.h"
#include "MessageBoxes.h"
#include "PrintDialog.h"
#include "small_tmpfs.h"
#include "System.h"
#include "Texts.h"
#include "Unit3.h"
#include "free_tables.h"
#include "solver.h"
#include "symbols.h"
#include "scripted_prompter.h"

// What the windows of these tests ask through their boxes and dialogs.
ScriptedPrompter prompts;

using qtlayer::CellEdit;

namespace {

const QString kSymbols = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
const QString kFilter = QStringLiteral("fichier SUDOKU *.sdk|*.sdk");
const QString kPdfFilter = QStringLiteral("document PDF *.pdf|*.pdf");

// The help text as the program must show it, paragraph by paragraph.
const QStringList kHelpParagraphs = {
    QString::fromUtf8("Remplire le tableau avec les valeurs de la grille."),
    QString::fromUtf8("On peut ouvrir une grille précédemment sauvegardée ou sauvegarder une grille "
                      "(L'extension du fichier sera \"SDK\")."),
    QString::fromUtf8("Si on promène la souris sur la grille, les valeurs possibles de chaque case "
                      "apparaissent."),
    QString::fromUtf8("Le bouton \"Solution\" rempli automatiquement les cases pour les quelles ils "
                      "n'existent qu'une seule solution. Si une case se colore sans valeur, c'est qu'il "
                      "n'existe aucune solution pour cette case. Il y a donc une erreur dans la grille."),
    QString::fromUtf8("Le menu \"Init\" remet la grille à zéro."),
    QString::fromUtf8("Un clic à droite sur une case permet de changer la couleur du chiffre dans la case."),
};

// A complete valid grid: row r, column c holds symbol (6 (r mod 6) + r div 6 + c) mod 36.
QChar FullGridSymbol(int n) {
  const int r = mosalix::RowOf(n), c = mosalix::ColumnOf(n);
  return kSymbols[(6 * (r % 6) + r / 6 + c) % 36];
}

// Everything a cell shows.
struct CellLook {
  QString text;
  QColor background;
  QColor symbol;
  QString tooltip;
  bool operator==(const CellLook& o) const {
    return text == o.text && background == o.background && symbol == o.symbol && tooltip == o.tooltip;
  }
};

std::vector<CellLook> Snapshot(const TForm3& form) {
  std::vector<CellLook> look;
  for (int n = 1; n <= mosalix::kCellCount; ++n) {
    const CellEdit* cell = form.Cell(n);
    look.push_back({cell->text(), cell->Background(), cell->SymbolColour(), cell->toolTip()});
  }
  return look;
}

// The bytes of a grid file holding, for each cell, `symbolOf(n)` (a space for empty).
QByteArray GridFileBytes(const std::function<char(int)>& symbolOf) {
  QByteArray bytes;
  for (int row = 0; row < 36; ++row) {
    for (int column = 0; column < 36; ++column) bytes += symbolOf(mosalix::CellNumber(row, column));
    bytes += "\r\n";
  }
  return bytes;
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

bool WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// What a Poppler tool (pdfinfo, pdftotext, pdftoppm) prints for `args`;
// empty when it fails.
QString Poppler(const QString& tool, const QStringList& args) {
  QProcess process;
  process.start(tool, args);
  if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    return {};
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of a PDF's page 1, every run of white space as one space.
QString PdfText(const QString& pdf) {
  return Poppler("pdftotext", {"-f", "1", "-l", "1", pdf, "-"}).simplified();
}

// Page 1 of a PDF as pdftoppm paints it, at 50 dots per inch.
QImage PdfPage(const QString& pdf) {
  const QString prefix = pdf + QStringLiteral("-page");
  Poppler("pdftoppm", {"-r", "50", "-f", "1", "-l", "1", "-png", "-singlefile", pdf, prefix});
  return QImage(prefix + QStringLiteral(".png"));
}

// Runs `action` once the event loop is running and a widget matching `ready`
// exists: the way to answer a menu or a box that blocks the call showing it.
void WhenShown(const std::function<QWidget*()>& find, const std::function<void(QWidget*)>& action) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, find, action] {
    if (QWidget* w = find()) {
      timer->stop();
      timer->deleteLater();
      action(w);
    }
  });
  timer->start();
}

// The lines of a plain text as a Qt label paints them: Qt breaks at line
// feeds only, so a carriage return left in the text breaks nothing (and makes
// the result empty, which no expected list matches).
QStringList RenderedLines(const QString& text) {
  if (text.contains('\r')) return {};
  return text.split('\n');
}

// Whether `text` holds a character that acts on the display instead of showing.
bool HasControlCharacter(const QString& text) {
  for (const QChar ch : text) {
    if (ch.category() == QChar::Other_Control || ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator)
      return true;
  }
  return false;
}

// Owns a FIFO's writer, which sends nothing, and closes it when it ends, or
// after a while should the window wait for it meanwhile: the read then ends
// and the test fails instead of hanging.
class SilentWriter {
 public:
  explicit SilentWriter(const QString& fifo)
      : fd_(open(QFile::encodeName(fifo).constData(), O_RDWR | O_CLOEXEC)),  // both ends: the open does not wait
        thread_([this] {
          std::unique_lock<std::mutex> lock(mutex_);
          ended_.wait_for(lock, std::chrono::seconds(10), [this] { return done_; });
          if (fd_ >= 0) close(fd_);
        }) {}
  ~SilentWriter() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    ended_.notify_one();
    thread_.join();
  }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace

class UiCommandsTest : public QObject {
  Q_OBJECT

 private:
  struct FileAnswer {
    bool ok;
    QString name;
  };
  struct Message {
    QString text;
    bool isError;
  };

  std::unique_ptr<TForm3> form;
  QTemporaryDir dir;
  int beeps0 = 0;
  QList<Message> messages;
  QList<FileAnswer> fileAnswers;
  QStringList offeredNames;  // the file name each file dialog opened with
  QStringList filters;
  QList<std::optional<QColor>> colourAnswers;  // nullopt: cancel
  QList<QColor> offeredColours;
  QStringList printAnswers;  // the PDF file the print dialog prints to; empty: cancel
  QList<bool> printedFullPage;
  bool unexpectedDialog = false;

  int Beeps() const { return qtlayer::BeepCount() - beeps0; }
  QString Path(const QString& name) const { return dir.filePath(name); }

  // Cell n takes the focus, its content then selected or the cursor after it.
  CellEdit* Focus(int n, bool selected = false) {
    CellEdit* cell = form->Cell(n);
    cell->setFocus(Qt::TabFocusReason);
    if (selected) {
      cell->selectAll();
    } else {
      cell->deselect();
      cell->end(false);
    }
    return cell;
  }
  void Type(int n, Qt::Key key, const QString& text, bool selected = false) {
    QTest::sendKeyEvent(QTest::Click, Focus(n, selected), key, text, Qt::NoModifier);
  }
  void Hover(int n) {
    CellEdit* cell = form->Cell(n);
    QTest::mouseMove(cell, QPoint(cell->width() / 2 - 2, cell->height() / 2 - 1));
    QTest::mouseMove(cell, QPoint(cell->width() / 2, cell->height() / 2));
  }
  void Open(const QString& name) {
    fileAnswers << FileAnswer{true, name};
    form->Ouvrir1->trigger();
  }
  void Save(const QString& name) {
    fileAnswers << FileAnswer{true, name};
    form->Enregistrer1->trigger();
  }
  // Paints and recolours a few cells and gives one a tooltip, as a run and
  // "Couleur" and the pointer leave them.
  void Decorate() {
    form->PaintCell(40, 0x0000FF);
    form->PaintCell(1, 0x00FFFF);
    form->Cell(38)->SetSymbolColour(QColor(0xFF, 0x00, 0x00));
    form->Cell(500)->SetSymbolColour(QColor(0x00, 0x80, 0x00));
    Hover(2);
  }
  // The full grid with one cell in 31 emptied, 42 in all, each a single
  // candidate; returns how many were emptied.
  int LoadFullGridWithSingles() {
    int emptied = 0;
    for (int n = 1; n <= mosalix::kCellCount; ++n) {
      const bool empty = n % 31 == 7;
      emptied += empty;
      form->WriteCellText(n, empty ? '\0' : FullGridSymbol(n).toLatin1());
    }
    return emptied;
  }
  bool AllSwitches(bool t0, bool t1, bool t2, bool t3, bool t4) const {
    return form->test0->isChecked() == t0 && form->test1->isChecked() == t1 &&
           form->test2->isChecked() == t2 && form->test3->isChecked() == t3 &&
           form->test4->isChecked() == t4;
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir.isValid());
    prompts.message = [this](const QString& text, bool isError) { messages << Message{text, isError}; };
    prompts.file = [this](qtlayer::FileDialog& dialog) {
      offeredNames << dialog.FileName;
      filters << dialog.Filter;
      if (fileAnswers.isEmpty()) {
        unexpectedDialog = true;
        return false;
      }
      const FileAnswer answer = fileAnswers.takeFirst();
      if (answer.ok) dialog.FileName = answer.name;
      return answer.ok;
    };
    prompts.print = [this](QPrinter& printer) {
      if (printAnswers.isEmpty()) {
        unexpectedDialog = true;
        return false;
      }
      printedFullPage << printer.fullPage();
      const QString answer = printAnswers.takeFirst();
      if (answer.isEmpty()) return false;
      // The dialog's "print to a file", in PDF.
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(answer);
      printer.setPageSize(QPageSize(QPageSize::A4));
      return true;
    };
    prompts.colour = [this](qtlayer::ColorDialog& dialog) {
      offeredColours << dialog.Color;
      if (colourAnswers.isEmpty()) {
        unexpectedDialog = true;
        return false;
      }
      const std::optional<QColor> answer = colourAnswers.takeFirst();
      if (answer) dialog.Color = *answer;
      return answer.has_value();
    };
  }

  void init() {
    form = std::make_unique<TForm3>();
    form->SetPrompter(&prompts);
    form->pauseMs = 0;
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    beeps0 = qtlayer::BeepCount();
    mosalix::StopRequested = false;
    messages.clear();
    fileAnswers.clear();
    offeredNames.clear();
    filters.clear();
    colourAnswers.clear();
    offeredColours.clear();
    printAnswers.clear();
    printedFullPage.clear();
    unexpectedDialog = false;
  }

  void cleanup() {
    QVERIFY2(!unexpectedDialog, "a dialog opened that the test did not expect");
    QVERIFY(fileAnswers.isEmpty());
    QVERIFY(colourAnswers.isEmpty());
    form.reset();
  }

  // ---- Key filter ----

  // Start grid: the diagonal holds 0..Z. Cell 2 (row 0, column 1) is empty,
  // its candidates everything but 0 (row), 1 (column) and 0..5 (box).
  void keyFilter_data() {
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("beeps");
    QTest::addColumn<bool>("rebuilds");
    const int A = Qt::Key_A;
    QTest::newRow("candidate capital") << 2 << A << "A" << "A" << 0 << true;
    QTest::newRow("lower-case letter becomes its capital") << 2 << A << "a" << "A" << 0 << true;
    QTest::newRow("lower-case z") << 2 << int(Qt::Key_Z) << "z" << "Z" << 0 << true;
    QTest::newRow("candidate digit") << 2 << int(Qt::Key_9) << "9" << "9" << 0 << true;
    QTest::newRow("symbol held by the row") << 2 << int(Qt::Key_0) << "0" << "" << 1 << true;
    QTest::newRow("symbol held by the column") << 2 << int(Qt::Key_1) << "1" << "" << 1 << true;
    QTest::newRow("symbol held by the box") << 2 << int(Qt::Key_5) << "5" << "" << 1 << true;
    QTest::newRow("space") << 2 << int(Qt::Key_Space) << " " << "" << 1 << false;
    QTest::newRow("full stop") << 2 << int(Qt::Key_Period) << "." << "" << 1 << false;
    QTest::newRow("accented small letter") << 2 << int(Qt::Key_Eacute) << QString::fromUtf8("é") << "" << 1
                                           << false;
    QTest::newRow("accented capital letter") << 2 << int(Qt::Key_Eacute) << QString::fromUtf8("É") << ""
                                             << 1 << false;
    QTest::newRow("Enter") << 2 << int(Qt::Key_Return) << "\r" << "" << 1 << false;
    QTest::newRow("Escape") << 2 << int(Qt::Key_Escape) << "\x1b" << "" << 1 << false;
    QTest::newRow("Escape in a filled cell") << 1 << int(Qt::Key_Escape) << "\x1b" << "0" << 1 << false;
    QTest::newRow("refused symbol in a filled cell") << 1 << int(Qt::Key_3) << "3" << "0" << 1 << true;
    QTest::newRow("Backspace in a filled cell") << 1 << int(Qt::Key_Backspace) << "\b" << "" << 0 << false;
    QTest::newRow("Backspace in an empty cell") << 2 << int(Qt::Key_Backspace) << "\b" << "" << 0 << false;
  }
  void keyFilter() {
    QFETCH(int, cell);
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(int, beeps);
    QFETCH(bool, rebuilds);
    const auto before = Snapshot(*form);
    mosalix::RowFree[0] = "not rebuilt";
    Type(cell, Qt::Key(key), text);
    QCOMPARE(form->Cell(cell)->text(), expected);
    QCOMPARE(Beeps(), beeps);
    QCOMPARE(mosalix::RowFree[0] != "not rebuilt", rebuilds);
    QVERIFY2(!mosalix::StopRequested, "a key typed into a cell reached the window");
    auto after = Snapshot(*form);
    after[cell - 1].text = before[cell - 1].text;
    QVERIFY2(after == before, "a key changed something besides its cell's text");
  }

  // With its symbol selected, a cell's own symbol counts as used; another
  // candidate replaces it, and the cell never takes a second character.
  void selectedSymbolIsReplacedOnlyByAnotherCandidate() {
    Type(1, Qt::Key_0, "0", true);
    QCOMPARE(form->Cell(1)->text(), QString("0"));
    QCOMPARE(Beeps(), 1);
    Type(1, Qt::Key_6, "6", true);
    QCOMPARE(form->Cell(1)->text(), QString("6"));
    QCOMPARE(Beeps(), 1);
    Type(1, Qt::Key_7, "7", false);  // a candidate, but the cell is full
    QCOMPARE(form->Cell(1)->text(), QString("6"));
    QCOMPARE(Beeps(), 1);
  }

  // Pasting, dropping and input methods bring text in by other roads; none of
  // them may put anything but a candidate into a cell. Ctrl+V types the
  // control character 22, which the filter refuses like any other: no paste
  // at all. A text is one typed character only when it is one character once
  // the white space and line ends around it are gone; anything longer is
  // refused as a whole, with one beep.
  void otherInputIsFiltered_data() {
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("beeps");
    QTest::newRow("Shift+Insert full stop") << "paste" << "." << "" << 1;
    QTest::newRow("Shift+Insert space") << "paste" << " " << "" << 1;
    QTest::newRow("Shift+Insert non-candidate") << "paste" << "3" << "" << 1;
    QTest::newRow("Shift+Insert lower-case candidate") << "paste" << "k" << "K" << 0;
    QTest::newRow("Ctrl+V candidate") << "ctrl" << "k" << "" << 1;
    QTest::newRow("input method accented letter") << "im" << QString::fromUtf8("é") << "" << 1;
    QTest::newRow("input method non-candidate") << "im" << "0" << "" << 1;
    QTest::newRow("input method candidate") << "im" << "7" << "7" << 0;
    QTest::newRow("Shift+Insert candidate with a line end") << "paste" << "k\r\n" << "K" << 0;
    QTest::newRow("Shift+Insert candidate between spaces") << "paste" << "  7 " << "7" << 0;
    QTest::newRow("Shift+Insert two candidates") << "paste" << "K7" << "" << 1;
    QTest::newRow("Shift+Insert two lines") << "paste" << "K\n7\n" << "" << 1;
    QTest::newRow("Shift+Insert only a line end") << "paste" << "\n" << "" << 1;
    QTest::newRow("Shift+Insert four megabytes of candidates") << "paste" << QString(4 << 20, 'K') << "" << 1;
    QTest::newRow("input method two candidates") << "im" << "78" << "" << 1;
    QTest::newRow("drop candidate") << "drop" << " 7\n" << "7" << 0;
    QTest::newRow("drop non-candidate") << "drop" << "3" << "" << 1;
    QTest::newRow("drop a megabyte of lines") << "drop" << QString("7\n").repeated(1 << 19) << "" << 1;
  }
  void otherInputIsFiltered() {
    QFETCH(QString, road);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QFETCH(int, beeps);
    CellEdit* cell = Focus(2);
    if (road == "im") {
      QInputMethodEvent event(QString(), {});
      event.setCommitString(input);
      QApplication::sendEvent(cell, &event);
    } else if (road == "drop") {
      QMimeData data;
      data.setText(input);
      QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
      QApplication::sendEvent(cell, &enter);
      QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
      QApplication::sendEvent(cell, &drop);
    } else {
      QApplication::clipboard()->setText(input);
      QCOMPARE(QApplication::clipboard()->text(), input);
      if (road == "paste")
        QTest::keyClick(cell, Qt::Key_Insert, Qt::ShiftModifier);
      else
        QTest::keyClick(cell, Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(cell->text(), expected);
    QCOMPARE(Beeps(), beeps);
  }

  // ---- Tooltips ----

  void tooltipListsCandidatesOfTheGridAsItIs() {
    Hover(2);
    QString expected = kSymbols.mid(6);  // not 0..5 (box), 0 (row), 1 (column)
    QCOMPARE(form->Cell(2)->toolTip(), expected);
    Type(3, Qt::Key_6, "6");  // row 0 now holds 6
    QCOMPARE(form->Cell(3)->text(), QString("6"));
    QCOMPARE(form->Cell(2)->toolTip(), expected);  // unchanged until the pointer moves
    Hover(2);
    QCOMPARE(form->Cell(2)->toolTip(), expected.remove('6'));
  }

  void filledCellLosesItsTooltip() {
    form->Cell(1)->setToolTip("6789");
    Hover(1);
    QCOMPARE(form->Cell(1)->toolTip(), QString());
  }

  void cellWithoutCandidateHasEmptyTooltip() {
    form->init1Click(form->init1);
    // Row 0 holds every symbol but 1 (cell 2 left empty), column 1 holds 1
    // below the first box: cell 2 can take nothing.
    int symbol = 0;
    for (int column = 0; column < 36; ++column) {
      if (column == 1) continue;
      if (symbol == 1) ++symbol;
      form->WriteCellText(mosalix::CellNumber(0, column), mosalix::IndexSymbolChar(symbol++));
    }
    form->WriteCellText(mosalix::CellNumber(6, 1), '1');
    form->Cell(2)->setToolTip("1");
    Hover(2);
    QCOMPARE(form->Cell(2)->toolTip(), QString());
  }

  void emptyGridAcceptsEverySymbolEverywhere() {
    form->init1->trigger();
    for (int n : {1, 36, 650, 1261, 1296}) {
      Hover(n);
      QCOMPARE(form->Cell(n)->toolTip(), kSymbols);
    }
    for (int i = 0; i < 36; ++i) {
      const int n = 1 + i * 37;  // a different row, column and box each time
      Type(n, Qt::Key(kSymbols[i].toLatin1()), kSymbols[i].toLower());
      QCOMPARE(form->Cell(n)->text(), kSymbols.mid(i, 1));
      form->Cell(n)->clear();
    }
    QCOMPARE(Beeps(), 0);
  }

  // ---- Stop key ----

  void escapeOnTheWindowRequestsStop() {
    form->Client->setFocus();
    QCOMPARE(QApplication::focusWidget(), form->Client);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!mosalix::StopRequested);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(mosalix::StopRequested);
    QCOMPARE(Beeps(), 0);
  }

  // A run on a full grid with 42 cells emptied, each a single: Escape on the
  // window stops it at once; Escape in a cell given the focus during the run
  // only beeps and the run fills every cell.
  void escapeDuringRun_data() {
    QTest::addColumn<QString>("escape");
    QTest::addColumn<bool>("stops");
    QTest::addColumn<int>("beeps");
    QTest::newRow("no Escape") << "" << false << 0;
    QTest::newRow("Escape on the window") << "window" << true << 0;
    QTest::newRow("Escape in a cell") << "cell" << false << 1;
  }
  void escapeDuringRun() {
    QFETCH(QString, escape);
    QFETCH(bool, stops);
    QFETCH(int, beeps);
    const int emptied = LoadFullGridWithSingles();
    bool sent = false;
    QWidget* focusDuringRun = nullptr;
    QTimer::singleShot(0, [&] {
      QVERIFY(!form->Button1->isEnabled());
      focusDuringRun = QApplication::focusWidget();
      if (escape == "cell") QTest::mouseClick(form->Cell(3), Qt::LeftButton);
      if (!escape.isEmpty()) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      sent = true;
    });
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QVERIFY(sent);
    QCOMPARE(focusDuringRun, form->Client);
    QVERIFY(form->Button1->isEnabled());
    int empty = 0;
    for (int n = 1; n <= mosalix::kCellCount; ++n) empty += form->ReadCellText(n) == '\0';
    QCOMPARE(empty, stops ? emptied : 0);
    QCOMPARE(Beeps(), beeps);
  }

  // ---- "init" and the switches ----

  void initClearsTextsAndColours() {
    const QColor startBackground = form->Cell(2)->Background();
    QCOMPARE(startBackground, qtlayer::WindowBackground());
    Decorate();
    const QString tooltip = form->Cell(2)->toolTip();
    QVERIFY(!tooltip.isEmpty());
    bool eventHandled = false;
    QObject timerOwner;  // ends the timer with this test, fired or not
    QTimer::singleShot(0, &timerOwner, [&] { eventHandled = true; });
    form->init1Click(nullptr);
    QVERIFY2(!eventHandled, "events were processed while the grid was cleared");
    for (int n = 1; n <= mosalix::kCellCount; ++n) {
      const CellEdit* cell = form->Cell(n);
      QVERIFY2(cell->text().isEmpty() && cell->Background() == startBackground &&
                   cell->SymbolColour() == QColor(0, 0, 0),
               qPrintable(QString("cell %1").arg(n)));
    }
    QCOMPARE(form->Cell(2)->toolTip(), tooltip);
    // Through the menu item, on the cleared grid: nothing changes.
    const auto cleared = Snapshot(*form);
    form->init1->trigger();
    QVERIFY(Snapshot(*form) == cleared);
  }

  void switchesToggleOneByOne() {
    QVERIFY(AllSwitches(false, true, true, true, true));
    form->test1->trigger();
    QVERIFY(AllSwitches(false, false, true, true, true));
    form->test1->trigger();
    QVERIFY(AllSwitches(false, true, true, true, true));
    form->test0->trigger();
    QVERIFY(AllSwitches(true, true, true, true, true));
    form->test4->trigger();
    QVERIFY(AllSwitches(true, true, true, true, false));
  }

  // Commands chosen during a run act at once, between two of its steps.
  void commandsActDuringRun() {
    bool checked = false;
    QTimer::singleShot(0, [&] {
      QVERIFY(!form->Button1->isEnabled());
      form->test1->trigger();
      QVERIFY(!form->test1->isChecked());
      form->test0->trigger();
      QVERIFY(form->test0->isChecked());
      form->Cell(50)->SetSymbolColour(Qt::red);
      form->init1->trigger();
      for (int n = 1; n <= mosalix::kCellCount; ++n) QVERIFY(form->Cell(n)->text().isEmpty());
      QCOMPARE(form->Cell(50)->SymbolColour(), QColor(0, 0, 0));
      checked = true;
    });
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QVERIFY(checked);
    QVERIFY(form->Button1->isEnabled());
    QVERIFY(AllSwitches(true, false, true, true, true));
  }

  // "init" or a successful "Ouvrir" during a run replaces the grid under it:
  // the run ends there and leaves the new grid exactly as the command made
  // it. An "Ouvrir" that fails leaves the grid, and the run goes on with it.
  void replacingTheGridEndsTheRun_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("afterAPlacement");  // else at the run's first cell visit
    QTest::addColumn<bool>("ends");
    QTest::newRow("init at the first visit") << "init" << false << true;
    QTest::newRow("init after a placement") << "init" << true << true;
    QTest::newRow("Ouvrir at the first visit") << "open" << false << true;
    QTest::newRow("Ouvrir after a placement") << "open" << true << true;
    QTest::newRow("Ouvrir of an unreadable file") << "open missing" << true << false;
  }
  void replacingTheGridEndsTheRun() {
    QFETCH(QString, command);
    QFETCH(bool, afterAPlacement);
    QFETCH(bool, ends);
    const int emptied = LoadFullGridWithSingles();
    // The file: one cell in three of the grid, so that the run's old tables,
    // if it went on, would have it paint and place all over it.
    const QString file = Path("remplace.sdk");
    QVERIFY(WriteAll(file, GridFileBytes([](int n) { return n % 3 == 0 ? FullGridSymbol(n).toLatin1() : ' '; })));
    auto emptyCells = [&] {
      int count = 0;
      for (int n = 1; n <= mosalix::kCellCount; ++n) count += form->ReadCellText(n) == '\0';
      return count;
    };
    std::vector<CellLook> leftByCommand;
    QTimer watch;  // ticks inside the run's event processing
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, [&] {
      if (!form->Running() || (afterAPlacement && emptyCells() == emptied)) return;
      watch.stop();
      if (command == "init") form->init1->trigger();
      if (command == "open") Open(file);
      if (command == "open missing") Open(Path("absent.sdk"));
      leftByCommand = Snapshot(*form);
    });
    watch.start();
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QVERIFY(!leftByCommand.empty());
    QVERIFY(form->Button1->isEnabled());
    QVERIFY(!form->Running());
    QVERIFY(!mosalix::StopRequested);
    if (ends) {
      QVERIFY2(Snapshot(*form) == leftByCommand, "the run wrote into the grid that replaced its own");
    } else {
      QCOMPARE(messages.size(), 1);  // the unreadable file, named
      QCOMPARE(emptyCells(), 0);
    }
  }

  // ---- "Imprimer…" and "Exporter en PDF…" ----

  // The grid as it stands, one page under its heading: the start grid and a
  // typed symbol make 37 symbols, a grid with many solutions. The name gains
  // ".pdf", which the dialog then offers.
  void exportWritesTheGridAsItStands() {
    Type(2, Qt::Key_B, "b");
    QTemporaryDir folder;
    fileAnswers << FileAnswer{true, folder.filePath("grille")} << FileAnswer{false, {}};
    form->ExporterPDF1->trigger();
    QVERIFY(messages.isEmpty());
    const QString pdf = folder.filePath("grille.pdf");
    const QString info = Poppler("pdfinfo", {pdf});
    QVERIFY2(info.contains(QRegularExpression("Pages: +1\n")), qPrintable(info));
    QVERIFY2(info.contains("595 x 842 pts (A4)"), qPrintable(info));
    const QString text = PdfText(pdf);
    for (const char* expected : {"Sudoku 36 × 36 Grille 1", "Pas de niveau : plusieurs solutions · 37 données"}) {
      QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(text));
    }
    QVERIFY2(!text.contains("page 1"), qPrintable(text));
    // The diagonal, then the typed B in cell 2 on row 1.
    QVERIFY2(text.contains(" 0 B ") && text.contains(" Z"), qPrintable(text));
    form->ExporterPDF1->trigger();
    QCOMPARE(offeredNames, (QStringList{QString(), pdf}));
    QCOMPARE(filters, (QStringList{kPdfFilter, kPdfFilter}));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"grille.pdf"});
    // The grid and its file dialogs are untouched by the export.
    QCOMPARE(form->ReadCellText(2), 'B');
  }

  void exportKeepsAPdfExtensionInAnyCase() {
    QTemporaryDir folder;
    fileAnswers << FileAnswer{true, folder.filePath("Grille.PDF")};
    form->ExporterPDF1->trigger();
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Grille.PDF"});
  }

  void exportFailureIsReported() {
    QTemporaryDir folder;
    fileAnswers << FileAnswer{true, folder.filePath("missing/grille")};
    form->ExporterPDF1->trigger();
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages[0].isError);
    QCOMPARE(messages[0].text, QStringLiteral("Impossible de créer le fichier « %1 » : fichier ou dossier introuvable.")
                                   .arg(folder.filePath("missing/grille.pdf")));
    QVERIFY(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
  }

  // Printed to a PDF file through the print dialog, the page is the exported
  // one; a cancelled dialog prints nothing.
  void printPaintsTheExportedPage() {
    LoadFullGridWithSingles();
    QTemporaryDir folder;
    printAnswers << QString() << folder.filePath("printed.pdf");
    form->Imprimer1->trigger();
    QVERIFY(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    form->Imprimer1->trigger();
    QCOMPARE(printedFullPage, (QList<bool>{true, true}));
    fileAnswers << FileAnswer{true, folder.filePath("exported.pdf")};
    form->ExporterPDF1->trigger();
    QVERIFY(messages.isEmpty());
    const QString text = PdfText(folder.filePath("printed.pdf"));
    QVERIFY2(text.contains(QString::fromUtf8("Niveau : facile · 1254 données")), qPrintable(text));
    const QImage printed = PdfPage(folder.filePath("printed.pdf"));
    QVERIFY(!printed.isNull());
    QCOMPARE(printed, PdfPage(folder.filePath("exported.pdf")));
  }

  // Printed to a PDF file on a full device: the failed write is said, and
  // nothing of the file is left (a 20 KiB tmpfs, which the page's fonts
  // overflow).
  void printToAFullDeviceSaysSoAndLeavesNoFile() {
    LoadFullGridWithSingles();
    QTemporaryDir folder;
    const proctest::SmallTmpfs full(folder.filePath(QStringLiteral("full")).toStdString(), "size=20k");
    if (!full.Mounted()) QSKIP(full.Reason().c_str());
    const QString file = folder.filePath(QStringLiteral("full/printed.pdf"));
    printAnswers << file;
    form->Imprimer1->trigger();
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages[0].isError);
    QCOMPARE(messages[0].text, QStringLiteral("Impossible d'écrire le fichier « %1 » : plus de place sur le disque.").arg(file));
    QVERIFY(QDir(folder.filePath(QStringLiteral("full"))).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
  }

  // ---- "Couleur" ----

  void colourGoesToTheCellWhoseMenuWasUsed() {
    Focus(5);
    const QColor before5 = form->Cell(5)->SymbolColour();
    const auto before = Snapshot(*form);
    colourAnswers << QColor(0xFF, 0x00, 0x00);
    QList<QAction*> items;
    WhenShown([] { return QApplication::activePopupWidget(); },
              [&](QWidget* popup) {
                auto* menu = qobject_cast<QMenu*>(popup);
                items = menu ? menu->actions() : QList<QAction*>{};
                if (items.contains(form->Couleur1)) {
                  menu->setActiveAction(form->Couleur1);
                  QTest::keyClick(popup, Qt::Key_Return);
                } else {
                  popup->close();
                }
              });
    CellEdit* target = form->Cell(700);
    // Through the window, as the platform delivers it: the press becomes a
    // context-menu request there.
    QTest::mouseClick(form->windowHandle(), Qt::RightButton, {}, target->mapTo(form.get(), QPoint(5, 5)));
    // The cells' menu, "Couleur" first.
    QTRY_VERIFY(!items.isEmpty());
    QCOMPARE(items.first(), form->Couleur1);
    QTRY_COMPARE(target->SymbolColour(), QColor(0xFF, 0x00, 0x00));
    QCOMPARE(form->focusWidget(), target);
    QCOMPARE(form->Cell(5)->SymbolColour(), before5);
    QCOMPARE(offeredColours, QList<QColor>{QColor(0, 0, 0)});
    // The pointer went over the cell, so its tooltip may be new; nothing else changes.
    auto after = Snapshot(*form);
    after[699].symbol = before[699].symbol;
    after[699].tooltip = before[699].tooltip;
    QVERIFY2(after == before, "Couleur changed more than one symbol colour");
  }

  void colourDialogRemembersLastAcceptedColour() {
    Focus(10);
    colourAnswers << QColor(0x12, 0x34, 0x56) << std::nullopt;
    form->Couleur1->trigger();
    const auto recoloured = Snapshot(*form);
    form->Couleur1->trigger();  // cancelled
    QVERIFY(Snapshot(*form) == recoloured);
    Focus(11);
    colourAnswers << QColor(0x00, 0x00, 0xFF);
    form->Couleur1->trigger();
    QCOMPARE(offeredColours,
             (QList<QColor>{QColor(0, 0, 0), QColor(0x12, 0x34, 0x56), QColor(0x12, 0x34, 0x56)}));
    QCOMPARE(form->Cell(10)->SymbolColour(), QColor(0x12, 0x34, 0x56));
    QCOMPARE(form->Cell(11)->SymbolColour(), QColor(0x00, 0x00, 0xFF));
  }

  // ---- "Aide" and "Credit" ----

  void helpTextIsExact() {
    const QString help = mosalix::texts::HelpText();
    QCOMPARE(help.size(), 619);
    QCOMPARE(help.count('\r'), 10);
    QVERIFY(!help.contains('\n'));
    QCOMPARE(help, kHelpParagraphs.join("\r\r"));
  }

  void helpShowsSixParagraphs() {
    form->Aide1->trigger();
    QCOMPARE(messages.size(), 1);
    QVERIFY(!messages[0].isError);
    QStringList expected;
    for (const QString& paragraph : kHelpParagraphs) expected << paragraph << QString();
    expected.removeLast();
    QCOMPARE(RenderedLines(messages[0].text), expected);
  }

  // The real box: one "OK", no icon, the text broken into its paragraphs.
  void helpBoxAsShown() {
    auto hook = prompts.message;
    prompts.message = nullptr;
    int buttons = -1;
    QString buttonText;
    QMessageBox::Icon icon = QMessageBox::Critical;
    QStringList lines;
    int labelLines = 0;  // lines of text the label's height holds
    bool richText = true;
    WhenShown([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
              [&](QWidget* w) {
                auto* box = static_cast<QMessageBox*>(w);
                buttons = box->buttons().size();
                if (buttons > 0) buttonText = box->buttons()[0]->text().remove('&');
                icon = box->icon();
                auto* label = box->findChild<QLabel*>("qt_msgbox_label");
                if (label) {
                  richText = label->textFormat() == Qt::RichText ||
                             (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
                  lines = RenderedLines(label->text());
                  labelLines = label->height() / label->fontMetrics().lineSpacing();
                }
                QTest::keyClick(box, Qt::Key_Return);
              });
    form->Aide1Click(form->Aide1);
    prompts.message = hook;
    QCOMPARE(buttons, 1);
    QCOMPARE(buttonText, QString("OK"));
    QCOMPARE(icon, QMessageBox::NoIcon);
    QVERIFY(!richText);
    QCOMPARE(lines.size(), 11);
    for (int i = 0; i < 11; ++i) QCOMPARE(lines[i].isEmpty(), i % 2 == 1);
    QCOMPARE(lines[0], kHelpParagraphs[0]);
    QVERIFY2(labelLines >= 11, qPrintable(QString::number(labelLines)));
  }

  void creditsShowThreeParagraphs() {
    form->Credit1->trigger();
    QCOMPARE(messages.size(), 1);
    QVERIFY(!messages[0].isError);
    const QStringList lines = RenderedLines(messages[0].text);
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines[1].isEmpty() && lines[3].isEmpty());
    QVERIFY(lines[0].contains(QString::fromUtf8("l'équipe Mosalix")));
    QVERIFY(lines[2].contains(QString::fromUtf8("décembre 2026")));
    QVERIFY(!mosalix::texts::Homepage().isEmpty());
    QVERIFY(lines[4].contains(mosalix::texts::Homepage()));
    QCOMPARE(mosalix::texts::CreditText().count("\r\r"), 2);
  }

  // ---- "Ouvrir" ----

  void openCancelledLeavesGrid() {
    Decorate();
    const auto before = Snapshot(*form);
    fileAnswers << FileAnswer{false, {}};
    form->Ouvrir1->trigger();
    QCOMPARE(filters, QStringList{kFilter});
    QVERIFY(Snapshot(*form) == before);
    QVERIFY(messages.isEmpty());
  }

  void openLoadsValidFile_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("plain name") << "grille.sdk";
    QTest::newRow("accented name with spaces") << QString::fromUtf8("grille d'été.sdk");
  }
  void openLoadsValidFile() {
    QFETCH(QString, name);
    auto symbolOf = [](int n) { return n % 3 == 0 ? FullGridSymbol(n).toLatin1() : ' '; };
    QVERIFY(WriteAll(Path(name), GridFileBytes(symbolOf)));
    Decorate();
    Open(Path(name));
    QVERIFY(messages.isEmpty());
    QCOMPARE(filters, QStringList{kFilter});
    for (int n = 1; n <= mosalix::kCellCount; ++n) {
      const CellEdit* cell = form->Cell(n);
      const char expected = symbolOf(n);
      QVERIFY2(cell->text() == (expected == ' ' ? QString() : QString(QChar(expected))) &&
                   cell->Background() == qtlayer::WindowBackground() &&
                   cell->SymbolColour() == QColor(0, 0, 0),
               qPrintable(QString("cell %1").arg(n)));
    }
  }

  // The file is checked before the grid is cleared: a file that cannot be
  // used is named in a French message and the grid stays as it was.
  void openFailureKeepsGrid_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");  // empty: no such file; "/": a folder
    QTest::addColumn<QStringList>("mentions");
    QByteArray invalid = GridFileBytes([](int) { return ' '; });
    invalid[2 * 38 + 4] = '#';  // line 3, column 5
    QTest::newRow("missing file") << "absent.sdk" << QByteArray() << QStringList{"absent.sdk"};
    QTest::newRow("invalid content") << "diese.sdk" << invalid
                                     << QStringList{"diese.sdk", "#", "ligne 3", "colonne 5"};
    QTest::newRow("folder") << "dossier.sdk" << QByteArray("/") << QStringList{"dossier.sdk"};
  }
  void openFailureKeepsGrid() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, mentions);
    if (content == "/") {
      QVERIFY(QDir(dir.path()).mkpath(name));
    } else if (!content.isEmpty()) {
      QVERIFY(WriteAll(Path(name), content));
    }
    Decorate();
    const auto before = Snapshot(*form);
    Open(Path(name));
    QCOMPARE(messages.size(), 1);
    for (const QString& mention : mentions)
      QVERIFY2(messages[0].text.contains(mention), qPrintable(messages[0].text));
    QVERIFY(Snapshot(*form) == before);
  }

  // ---- A grid file named on the command line ----

  // The window starts on the file's grid, or, when the file is refused, on
  // an empty grid with the message "Ouvrir" shows; either way the open dialog
  // then offers the file's full path.
  void openAtStart_data() {
    QTest::addColumn<QString>("given");     // as on the command line
    QTest::addColumn<QString>("stored");    // where the file is, in the test folder
    QTest::addColumn<QByteArray>("content");  // empty: no such file
    QTest::addColumn<QStringList>("mentions");  // empty: the file loads
    QByteArray valid = GridFileBytes([](int n) { return n % 5 == 1 ? FullGridSymbol(n).toLatin1() : ' '; });
    QByteArray invalid = valid;
    invalid[7 * 38 + 11] = '?';  // line 8, column 12
    QTest::newRow("full path") << "@/depart.sdk" << "depart.sdk" << valid << QStringList();
    QTest::newRow("name relative to the working folder") << "relatif.sdk" << "relatif.sdk" << valid << QStringList();
    QTest::newRow("accented name with spaces") << QString::fromUtf8("@/grille d'été.sdk")
                                               << QString::fromUtf8("grille d'été.sdk") << valid << QStringList();
    QTest::newRow("missing file") << "@/absent.sdk" << "absent.sdk" << QByteArray() << QStringList{"absent.sdk"};
    QTest::newRow("invalid content") << "@/point.sdk" << "point.sdk" << invalid
                                     << QStringList{"point.sdk", "?", "ligne 8", "colonne 12"};
  }
  void openAtStart() {
    QFETCH(QString, given);
    QFETCH(QString, stored);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, mentions);
    if (!content.isEmpty()) QVERIFY(WriteAll(Path(stored), content));
    given.replace("@", dir.path());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    form->OpenAtStart(given);
    QVERIFY(QDir::setCurrent(previous));

    if (mentions.isEmpty()) {
      QVERIFY2(messages.isEmpty(), qPrintable(messages.value(0).text));
    } else {
      QCOMPARE(messages.size(), 1);
      QVERIFY(messages[0].isError);
      for (const QString& mention : mentions)
        QVERIFY2(messages[0].text.contains(mention), qPrintable(messages[0].text));
    }
    // The diagonal sample is gone in both cases.
    for (int n = 1; n <= mosalix::kCellCount; ++n) {
      const CellEdit* cell = form->Cell(n);
      const bool filled = mentions.isEmpty() && n % 5 == 1;
      QVERIFY2(cell->text() == (filled ? QString(FullGridSymbol(n)) : QString()) &&
                   cell->Background() == qtlayer::WindowBackground() && cell->SymbolColour() == QColor(0, 0, 0),
               qPrintable(QString("cell %1: \"%2\"").arg(n).arg(cell->text())));
    }

    fileAnswers << FileAnswer{false, {}};
    form->Ouvrir1->trigger();
    QCOMPARE(offeredNames, QStringList{Path(stored)});
  }

  // "Ouvrir" reads regular files of grid size only: anything else is refused
  // at once with a message, and the grid stays as it was.
  void openRefusesAtOnce_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("says");
    QTest::newRow("FIFO whose writer sends nothing") << "fifo" << QString::fromUtf8("c'est un tube nommé, pas un fichier ordinaire");
    QTest::newRow("character device") << "device" << QString::fromUtf8("c'est un périphérique, pas un fichier ordinaire");
    QTest::newRow("sparse 4 GiB file without a line end") << "huge" << QString::fromUtf8("est trop grand pour être une grille");
  }
  void openRefusesAtOnce() {
    QFETCH(QString, kind);
    QFETCH(QString, says);
    QString name = Path(kind + ".sdk");
    std::unique_ptr<SilentWriter> writer;
    if (kind == "fifo") {
      QCOMPARE(mkfifo(QFile::encodeName(name).constData(), 0600), 0);
      writer = std::make_unique<SilentWriter>(name);
      QVERIFY(writer->valid());
    } else if (kind == "device") {
      name = "/dev/zero";
    } else {
      QFile file(name);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(QByteArray("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
      QVERIFY(file.resize(qint64{4} << 30));
    }
    Decorate();
    const auto before = Snapshot(*form);
    Open(name);
    writer.reset();
    QFile::remove(Path(kind + ".sdk"));
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages[0].isError);
    QVERIFY2(messages[0].text.contains(QString::fromUtf8("« ") + name + QString::fromUtf8(" »")),
             qPrintable(messages[0].text));
    QVERIFY2(messages[0].text.contains(says), qPrintable(messages[0].text));
    QVERIFY(Snapshot(*form) == before);
  }

  // A name holding control characters or text-reordering marks shows them
  // escaped in the box, as the loader shows bytes of the content.
  void namesInMessagesAreEscaped_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("open, a terminal sequence and a line break")
        << false << QString::fromUtf8("a\x1b[2Jb\n.sdk") << QString("a\\x1B[2Jb\\x0A.sdk");
    QTest::newRow("open, a right-to-left override")
        << false << QString::fromUtf8("abc\u202Ekds.sdk") << QString("abc\\xE2\\x80\\xAEkds.sdk");
    QTest::newRow("save, a bell in a missing folder")
        << true << QString::fromUtf8("dossier\a/grille.sdk") << QString("dossier\\x07/grille.sdk");
  }
  void namesInMessagesAreEscaped() {
    QFETCH(bool, save);
    QFETCH(QString, name);
    QFETCH(QString, shown);
    if (save) {
      Save(Path(name));
      fileAnswers << FileAnswer{false, {}};
      form->Enregistrer1->trigger();  // cancelled: only to see the remembered name
    } else {
      Open(Path(name));
    }
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].text.contains(QString::fromUtf8("« ") + Path(shown) + QString::fromUtf8(" »")),
             qPrintable(messages[0].text));
    QVERIFY2(!HasControlCharacter(messages[0].text), qPrintable(messages[0].text));
  }

  // The real box shows the escaped name as plain text.
  void errorBoxShowsTheNameEscaped() {
    auto hook = prompts.message;
    prompts.message = nullptr;
    QString shown;
    WhenShown([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
              [&](QWidget* w) {
                auto* box = static_cast<QMessageBox*>(w);
                if (auto* label = box->findChild<QLabel*>("qt_msgbox_label")) shown = label->text();
                QTest::keyClick(box, Qt::Key_Return);
              });
    Open(Path(QString::fromUtf8("x\x1b]0;titre\x07.sdk")));
    prompts.message = hook;
    QVERIFY2(shown.contains(Path("x\\x1B]0;titre\\x07.sdk")), qPrintable(shown));
    QVERIFY2(!HasControlCharacter(shown), qPrintable(shown));
  }

  // ---- "Enregistrer" ----

  void saveAppliesNameRule_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("no extension") << "puzzle" << "puzzle.sdk";
    QTest::newRow("other extension") << "puzzle.txt" << "puzzle.sdk";
    QTest::newRow("upper-case extension") << "puzzle.SDK" << "puzzle.SDK";
    QTest::newRow("two-letter extension") << "puzzle.sd" << "puzzle.sd.sdk";
  }
  void saveAppliesNameRule() {
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QTemporaryDir folder;
    Type(2, Qt::Key_B, "b");
    const QByteArray expected = GridFileBytes([this](int n) {
      const char ch = form->ReadCellText(n);
      return ch ? ch : ' ';
    });
    fileAnswers << FileAnswer{true, folder.filePath(chosen)} << FileAnswer{false, {}};
    form->Enregistrer1->trigger();
    QVERIFY(messages.isEmpty());
    QCOMPARE(ReadAll(folder.filePath(written)), expected);
    QCOMPARE(expected.size(), 1368);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{written});
    form->Enregistrer1->trigger();  // opens on the corrected name; cancelled
    QCOMPARE(offeredNames, (QStringList{QString(), folder.filePath(written)}));
    QCOMPARE(filters, (QStringList{kFilter, kFilter}));
  }

  // The rule acts on the file's name: the dot of a folder in front stays the
  // folder's, and the file goes into that folder.
  void saveAppliesNameRuleToTheFileNameOnly() {
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("x.1")));
    Type(2, Qt::Key_B, "b");
    fileAnswers << FileAnswer{true, folder.filePath("x.1/a")} << FileAnswer{false, {}};
    form->Enregistrer1->trigger();
    QVERIFY(messages.isEmpty());
    QCOMPARE(ReadAll(folder.filePath("x.1/a.sdk")).size(), 1368);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    QCOMPARE(QDir(folder.filePath("x.1")).entryList(QDir::Files | QDir::Hidden), QStringList{"a.sdk"});
    form->Enregistrer1->trigger();  // opens on the corrected name; cancelled
    QCOMPARE(offeredNames, (QStringList{QString(), folder.filePath("x.1/a.sdk")}));
  }

  void saveReplacesExistingFileWithoutQuestion() {
    QVERIFY(WriteAll(Path("replace.sdk"), "old content"));
    Save(Path("replace.txt"));
    QVERIFY(messages.isEmpty());
    const QByteArray bytes = ReadAll(Path("replace.sdk"));
    QCOMPARE(bytes.size(), 1368);
    QVERIFY(bytes.startsWith("0" + QByteArray(35, ' ') + "\r\n" + " 1"));
    QVERIFY(!QFile::exists(Path("replace.txt")));
  }

  void saveFailureIsReported_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("corrected");
    QTest::newRow("missing folder") << "missing/puzzle" << "missing/puzzle.sdk";
    QTest::newRow("a folder of that name") << "folder.sdk" << "folder.sdk";
  }
  void saveFailureIsReported() {
    QFETCH(QString, chosen);
    QFETCH(QString, corrected);
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkpath("folder.sdk"));
    QVERIFY(WriteAll(folder.filePath("folder.sdk/inside"), "kept"));
    const QStringList entries = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const auto before = Snapshot(*form);
    fileAnswers << FileAnswer{true, folder.filePath(chosen)} << FileAnswer{false, {}};
    form->Enregistrer1->trigger();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].text.contains(folder.filePath(corrected)), qPrintable(messages[0].text));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entries);
    QCOMPARE(ReadAll(folder.filePath("folder.sdk/inside")), QByteArray("kept"));
    QVERIFY(Snapshot(*form) == before);
    form->Enregistrer1->trigger();
    QCOMPARE(offeredNames.value(1), folder.filePath(corrected));
  }

  void saveCancelledWritesNothing() {
    QTemporaryDir folder;
    fileAnswers << FileAnswer{true, folder.filePath("first")} << FileAnswer{false, {}} << FileAnswer{false, {}};
    form->Enregistrer1->trigger();
    QVERIFY(QFile::remove(folder.filePath("first.sdk")));
    form->Enregistrer1->trigger();
    form->Enregistrer1->trigger();
    QVERIFY(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    QCOMPARE(offeredNames.value(2), folder.filePath("first.sdk"));
  }

  // Save, clear, open: every text comes back, colours do not. The open and
  // save dialogs keep separate names.
  void roundTripRestoresTexts() {
    Type(2, Qt::Key_C, "c");
    Type(1300 - 36, Qt::Key_7, "7");
    Decorate();
    const auto before = Snapshot(*form);
    Save(Path("round"));
    form->init1->trigger();
    Open(Path("round.sdk"));
    QVERIFY(messages.isEmpty());
    QCOMPARE(offeredNames, (QStringList{QString(), QString()}));
    const auto after = Snapshot(*form);
    for (int n = 1; n <= mosalix::kCellCount; ++n) {
      QCOMPARE(after[n - 1].text, before[n - 1].text);
      QCOMPARE(after[n - 1].symbol, QColor(0, 0, 0));
      QCOMPARE(after[n - 1].background, qtlayer::WindowBackground());
    }
    QCOMPARE(after[1].text, QString("C"));
  }
};

int main(int argc, char** argv) {
  qtlayer::Application app(argc, argv);
  qtlayer::InstallFrenchTranslations();
  UiCommandsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "ui_commands_test.moc"
