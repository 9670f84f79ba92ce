#include "Texts.h"

#include "mosalix_version.h"

namespace mosalix::texts {

QString HelpText() {
  return QString::fromUtf8(
      "Remplire le tableau avec les valeurs de la grille."
      "\r\r"
      "On peut ouvrir une grille précédemment sauvegardée ou sauvegarder une grille "
      "(L'extension du fichier sera \"SDK\")."
      "\r\r"
      "Si on promène la souris sur la grille, les valeurs possibles de chaque case apparaissent."
      "\r\r"
      "Le bouton \"Solution\" rempli automatiquement les cases pour les quelles ils n'existent "
      "qu'une seule solution. Si une case se colore sans valeur, c'est qu'il n'existe aucune "
      "solution pour cette case. Il y a donc une erreur dans la grille."
      "\r\r"
      "Le menu \"Init\" remet la grille à zéro."
      "\r\r"
      "Un clic à droite sur une case permet de changer la couleur du chiffre dans la case.");
}

QString Homepage() { return QString::fromUtf8(MOSALIX_HOMEPAGE); }

QString CreditText() {
  return QString::fromUtf8("Mosalix v" MOSALIX_VERSION ", par " MOSALIX_AUTHOR "."
                           "\r\r"
                           "Version de " MOSALIX_RELEASE_MONTH "."
                           "\r\r"
                           "Site : ") +
         Homepage();
}

QString DisplayText(const QString& text) {
  QString shown = text;
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

}  // namespace mosalix::texts
