// The French texts of the toolkit that Qt's own French catalogue lacks.
#pragma once

class QObject;
class QTranslator;

namespace qtlayer {

// A catalogue of the toolkit texts that can reach the user and that
// qtbase_fr leaves in English (the file types of the file dialog's list:
// "Folder", "Drive" ...). Installed after Qt's own catalogue, it is asked
// first and answers only for these texts.
QTranslator* NewFrenchSupplement(QObject* parent);

}  // namespace qtlayer
