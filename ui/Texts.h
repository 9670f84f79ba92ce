// The two constant texts of the "?" menu. Paragraphs are separated by an empty
// line stored as two carriage returns, with no line feed; DisplayText turns
// them into the line breaks the message box breaks at.
#pragma once

#include <QString>

namespace mosalix::texts {

// The "Aide" text: six paragraphs, 619 characters, ten carriage returns.
QString HelpText();

// The "Credit" text: author, month and year of this release, web address.
QString CreditText();

// The web address shown by CreditText, set when the program is built.
QString Homepage();

// `text` with every carriage return turned into a line feed, as a message box
// shows it: Qt breaks lines at line feeds only.
QString DisplayText(const QString& text);

}  // namespace mosalix::texts
