// Cell entry, hints and the stop key; the menu commands; open and save.
// (Being written: the bodies below do nothing yet.)
#include "Unit3.h"

void TForm3::FormMouseMove(QObject*, Qt::KeyboardModifiers, int, int) {}
void TForm3::Ouvrir1Click(QObject*) {}
void TForm3::Enregistrer1Click(QObject*) {}
void TForm3::init1Click(QObject*) {}
void TForm3::test4Click(QObject*) {}
void TForm3::Credit1Click(QObject*) {}
void TForm3::Aide1Click(QObject*) {}
void TForm3::FormKeyPress(QObject*, QChar&) {}
void TForm3::EditKeyPress(QObject*, QChar&) {}
void TForm3::Couleur1Click(QObject*) {}
