#include "FrenchSupplement.h"

#include <QTranslator>
#include <cstring>

namespace qtlayer {

namespace {

struct Text {
  const char* context;
  const char* source;
  const char* french;  // UTF-8
};

// Qt 6 renamed the file-type provider's context to QAbstractFileIconProvider;
// the French catalogue still holds the old one only.
constexpr Text kTexts[] = {
    {"QAbstractFileIconProvider", "Folder", "Dossier"},
    {"QAbstractFileIconProvider", "Drive", "Lecteur"},
    {"QAbstractFileIconProvider", "File", "Fichier"},
    {"QAbstractFileIconProvider", "Shortcut", "Raccourci"},
    {"QAbstractFileIconProvider", "Unknown", "Inconnu"},
};

class FrenchSupplement : public QTranslator {
 public:
  using QTranslator::QTranslator;

  bool isEmpty() const override { return false; }

  QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                    int /*n*/) const override {
    if (!context || !sourceText) return {};
    for (const Text& text : kTexts)
      if (std::strcmp(context, text.context) == 0 && std::strcmp(sourceText, text.source) == 0)
        return QString::fromUtf8(text.french);
    return {};
  }
};

}  // namespace

QTranslator* NewFrenchSupplement(QObject* parent) { return new FrenchSupplement(parent); }

}  // namespace qtlayer
