/*
 * Asks for the settings of a new puzzle and keeps them in public fields for the caller to read.
 * Execute clears the seed and then goes to the prompter or to Show, which fills its controls from
 * the fields and writes them back only once the user accepts. The fields are meaningful as a
 * request only when the result is true.
 */
#include "NewPuzzleDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "ApplicationTitle.h"
#include "WindowPrompter.h"

bool NewPuzzleDialog::Execute() {
  // Show leaves Seed alone when its field is empty, so without this reset an earlier seed would be
  // used again.
  Seed.reset();
  if (prompter_) return prompter_->NewPuzzle(*this);
  return Show();
}

bool NewPuzzleDialog::Show() {
  // The dialog lives on the stack and owns its controls, which are therefore read before this
  // function returns.
  QDialog dialog(parent_);
  dialog.setObjectName(QStringLiteral("NewPuzzleDialog"));
  dialog.setWindowTitle(QStringLiteral("Nouvelle grille"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* form = new QFormLayout;
  auto* level = new QComboBox(&dialog);
  level->setObjectName(QStringLiteral("level"));
  // Levels count from 1 and combo rows from 0; the level number travels as item data, so reading
  // it back needs no offset.
  for (int l = 1; l <= mosalix::puzzle::kLevelCount; ++l)
    level->addItem(QString::fromUtf8(mosalix::puzzle::LevelName(static_cast<mosalix::puzzle::Level>(l))), l);
  level->setCurrentIndex(static_cast<int>(Level) - 1);
  form->addRow(QStringLiteral("Niveau :"), level);
  auto* minimal = new QCheckBox(QStringLiteral("Grille minimale : aucune donnée de trop (plus long à faire)"), &dialog);
  minimal->setObjectName(QStringLiteral("minimal"));
  minimal->setChecked(Minimal);
  form->addRow(QString(), minimal);
  auto* seed = new QLineEdit(&dialog);
  seed->setObjectName(QStringLiteral("seed"));
  seed->setPlaceholderText(QStringLiteral("au hasard"));
  // Digits only, so no sign or space gets in; 20 is the length of 2^64 - 1.
  seed->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,20}")), seed));
  form->addRow(QStringLiteral("Graine :"), seed);
  auto* symmetry = new QComboBox(&dialog);
  symmetry->setObjectName(QStringLiteral("symmetry"));
  using Pattern = mosalix::puzzle::Symmetry;
  symmetry->addItem(QStringLiteral("aucune"), static_cast<int>(Pattern::None));
  symmetry->addItem(QStringLiteral("demi-tour : le dessin des données ne change pas"), static_cast<int>(Pattern::Rotation));
  symmetry->addItem(QStringLiteral("miroir : la moitié gauche reflète la droite"), static_cast<int>(Pattern::Mirror));
  // Found by its data, so the order of the entries can change freely.
  symmetry->setCurrentIndex(symmetry->findData(static_cast<int>(Symmetry)));
  form->addRow(QStringLiteral("Symétrie :"), symmetry);
  layout->addLayout(form);
  if (!LastPuzzle.isEmpty()) {
    auto* last = new QLabel(LastPuzzle, &dialog);
    last->setWordWrap(true);
    layout->addWidget(last);
  }
  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* create = buttons->addButton(QStringLiteral("Créer"), QDialogButtonBox::AcceptRole);
  create->setDefault(true);
  buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
  // Twenty digits may still go past the largest seed (2^64 - 1): "Créer"
  // waits for a seed that can name a puzzle, rather than drawing one.
  QObject::connect(seed, &QLineEdit::textChanged, create, [create](const QString& text) {
    // An empty field is allowed and means a drawn seed. For 18446744073709551616 the conversion
    // overflows, ok becomes false and the button is disabled.
    bool ok = text.isEmpty();
    if (!ok) text.toULongLong(&ok);
    create->setEnabled(ok);
    create->setToolTip(ok ? QString() : QStringLiteral("Graine trop grande : au plus 18446744073709551615."));
  });
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  // Leaving here on cancel keeps the previous level, minimal and symmetry choices.
  if (dialog.exec() != QDialog::Accepted) return false;

  Level = static_cast<mosalix::puzzle::Level>(level->currentData().toInt());
  Minimal = minimal->isChecked();
  Symmetry = static_cast<Pattern>(symmetry->currentData().toInt());
  // Empty text fails to convert, so Seed stays unset, whereas a typed 0 is a seed like another.
  bool ok = false;
  const std::uint64_t value = seed->text().toULongLong(&ok);
  if (ok) Seed = value;
  return true;
}
