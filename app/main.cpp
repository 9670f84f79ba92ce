// Mosalix: reads the command line, starts the toolkit in French, creates the
// one window, opens the grid file named on the command line, runs the loop.
//
// The command line is read before the toolkit starts, so that --help,
// --version and a refused command line need no display. Exit status: 0 when
// the window is closed or after --help and --version, 1 without a display
// (none named, or one that cannot be opened), 2 for a refused command line,
// 128 + the signal's number when SIGTERM, SIGINT or SIGHUP ended it (the game
// in progress saved first, as closing saves it).
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QIcon>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "Application.h"
#include "EndSignals.h"
#include "Unit3.h"
#include "mosalix_version.h"

namespace {

constexpr int kNoDisplay = 1;
constexpr int kRefused = 2;

// Qt's standard options, which the application object takes out of the
// arguments by itself. They are declared here only so that the reading below
// lets them through: hidden from the help, and each with or without its value
// as Qt reads it.
struct QtOption {
  const char* name;
  bool takesValue;
};
constexpr QtOption kQtOptions[] = {
    {"platform", true},   {"platformpluginpath", true}, {"platformtheme", true},
    {"plugin", true},     {"qwindowgeometry", true},    {"qwindowicon", true},
    {"qwindowtitle", true}, {"session", true},          {"display", true},
    {"geometry", true},   {"style", true},              {"stylesheet", true},
    {"qmljsdebugger", true}, {"reverse", false},        {"widgetcount", false},
};

struct CommandLine {
  enum Request { Start, Help, Version, Refused } request = Start;
  QString file;      // Start: the grid file to open, empty for none
  bool resume = false;  // Start: --reprendre, the last game in progress
  QString message;   // Refused: why, one French sentence
  // Start: the values of Qt's -platform and -display, empty when not given.
  QString platform;
  QString display;
};

QString Quoted(const QString& text) { return QStringLiteral("« %1 »").arg(text); }

// The argument in which the option `name` was given, as the user typed it
// ("-x", "--name", "-name=value"), without its value.
QString AsTyped(const QStringList& arguments, const QString& name) {
  for (const QString& argument : arguments.mid(1)) {
    if (argument == QStringLiteral("--")) break;
    QString option = argument.section(QLatin1Char('='), 0, 0);
    QString bare = option;
    while (bare.startsWith(QLatin1Char('-'))) bare.remove(0, 1);
    if (option.startsWith(QLatin1Char('-')) && bare == name) return option;
  }
  return QStringLiteral("--") + name;
}

// The option among `arguments` that the user gave a value with "=" although
// it takes none, as typed ("--version"); empty when there is none.
QString GivenAValue(const QStringList& arguments, const QStringList& withoutValue) {
  for (const QString& argument : arguments.mid(1)) {
    if (argument == QStringLiteral("--")) break;
    if (!argument.startsWith(QLatin1Char('-')) || !argument.contains(QLatin1Char('='))) continue;
    const QString option = argument.section(QLatin1Char('='), 0, 0);
    QString bare = option;
    while (bare.startsWith(QLatin1Char('-'))) bare.remove(0, 1);
    if (withoutValue.contains(bare)) return option;
  }
  return {};
}

// The value of Qt's option `name` as Qt reads it: "-name VALUE" or
// "--name VALUE", never "-name=VALUE"; empty when not given.
QString QtValue(const QStringList& options, const QString& name) {
  for (int i = 1; i + 1 < options.size(); ++i) {
    if (options[i] == QLatin1Char('-') + name || options[i] == QStringLiteral("--") + name) return options[i + 1];
  }
  return {};
}

CommandLine Read(const QStringList& arguments) {
  QCommandLineParser parser;
  // "-platform" is one option, as Qt writes its own; so is "-version".
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  // The help text is kHelp below, written for the terminal; the parser's own
  // would need the application object.
  const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
  const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
  const QCommandLineOption resume(QStringList{QStringLiteral("reprendre")});
  parser.addOption(help);
  parser.addOption(version);
  parser.addOption(resume);
  QStringList withoutValue = help.names() + version.names() + resume.names();
  for (const QtOption& qt : kQtOptions) {
    QCommandLineOption option(QString::fromLatin1(qt.name));
    if (qt.takesValue) {
      option.setValueName(QStringLiteral("valeur"));
    } else {
      withoutValue << option.names();
    }
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }

  CommandLine line;
  if (!parser.parse(arguments)) {
    line.request = CommandLine::Refused;
    const QStringList unknown = parser.unknownOptionNames();
    const QString withValue = GivenAValue(arguments, withoutValue);
    if (!unknown.isEmpty()) {
      line.message = QStringLiteral("Option inconnue %1.").arg(Quoted(AsTyped(arguments, unknown.front())));
    } else if (!withValue.isEmpty()) {
      line.message = QStringLiteral("L'option %1 ne prend pas de valeur.").arg(Quoted(withValue));
    } else {
      // The one other failure: an option that takes a value ends the line.
      line.message = QStringLiteral("L'option %1 attend une valeur.").arg(Quoted(arguments.back()));
    }
    return line;
  }
  if (parser.isSet(help)) {
    line.request = CommandLine::Help;
    return line;
  }
  if (parser.isSet(version)) {
    line.request = CommandLine::Version;
    return line;
  }
  const QStringList files = parser.positionalArguments();
  line.resume = parser.isSet(resume);
  if (line.resume && !files.isEmpty()) {
    line.request = CommandLine::Refused;
    line.message = QStringLiteral("--reprendre ne prend pas de fichier, %1 est de trop.").arg(Quoted(files.front()));
    return line;
  }
  if (files.size() > 1) {
    line.request = CommandLine::Refused;
    line.message = QStringLiteral("Un seul fichier est attendu, %1 est de trop.").arg(Quoted(files[1]));
    return line;
  }
  if (!files.isEmpty()) {
    if (files.front().isEmpty()) {
      line.request = CommandLine::Refused;
      line.message = QStringLiteral("Le nom du fichier est vide.");
      return line;
    }
    line.file = files.front();
  }
  const int dashes = arguments.indexOf(QStringLiteral("--"));
  const QStringList options = dashes < 0 ? arguments : arguments.mid(0, dashes);
  line.platform = QtValue(options, QStringLiteral("platform"));
  line.display = QtValue(options, QStringLiteral("display"));
  return line;
}

// Where the window is to open, as the command line and the environment name
// it; an empty value names nothing.
struct Displays {
  QString platform;  // -platform, else QT_QPA_PLATFORM; empty: Qt's choice
  QString x11;       // -display, else DISPLAY
  QString wayland;   // WAYLAND_DISPLAY
  bool None() const { return platform.isEmpty() && x11.isEmpty() && wayland.isEmpty(); }
};

Displays Named(const CommandLine& line) {
  return {!line.platform.isEmpty() ? line.platform : qEnvironmentVariable("QT_QPA_PLATFORM"),
          !line.display.isEmpty() ? line.display : qEnvironmentVariable("DISPLAY"),
          qEnvironmentVariable("WAYLAND_DISPLAY")};
}

// Why no display is available, for the message: none named at all, or the
// ones named (as far as the platform asked for uses them) that Qt could not open.
QString NoDisplayReason(const Displays& displays) {
  if (displays.None()) return QStringLiteral("ni DISPLAY ni WAYLAND_DISPLAY n'est défini");
  const auto uses = [&displays](const char* platform) {
    return displays.platform.isEmpty() || displays.platform.contains(QLatin1String(platform));
  };
  QStringList names;
  if (!displays.x11.isEmpty() && uses("xcb")) names << Quoted(displays.x11);
  if (!displays.wayland.isEmpty() && uses("wayland")) names << Quoted(displays.wayland);
  if (names.size() == 2) return QStringLiteral("impossible d'ouvrir ni %1 ni %2").arg(names[0], names[1]);
  if (names.size() == 1) return QStringLiteral("impossible d'ouvrir %1").arg(names[0]);
  return QStringLiteral("la plateforme %1 de Qt ne démarre pas").arg(Quoted(displays.platform));
}

// The message of a start without a display, made before the toolkit starts:
// the toolkit reports its failure from where only a plain function can run.
QByteArray noDisplayMessage;

[[noreturn]] void ExitWithoutDisplay() {
  std::fputs(noDisplayMessage.constData(), stderr);
  std::fflush(stderr);
  // Out at once: the application object is half made.
  _exit(kNoDisplay);
}

const char kHelp[] =
    "Usage : mosalix [OPTION]... [FICHIER]\n"
    "Aide à la résolution des grilles de sudoku de 36 × 36 cases.\n"
    "\n"
    "Ouvre la fenêtre de Mosalix. Avec FICHIER, une grille .sdk ou une partie\n"
    ".sdkp, la fenêtre s'ouvre sur ce fichier comme par « fichier » → « Ouvrir » ;\n"
    "un fichier refusé est signalé et la grille reste vide.\n"
    "\n"
    "Options :\n"
    "  -h, --help     affiche cette aide et quitte\n"
    "  -v, --version  affiche la version et quitte\n"
    "  --reprendre    reprend la dernière partie en cours, gardée à chaque\n"
    "                 changement dans $XDG_STATE_HOME/mosalix/derniere-partie.sdkp\n"
    "\n"
    "Les options standard de Qt (-platform, -display, -style…) sont acceptées.\n"
    "\n"
    "Code de sortie : 0 à la fermeture de la fenêtre, 1 sans affichage, 2 pour\n"
    "une ligne de commande refusée (message sur la sortie d'erreur), 128 + n\n"
    "après le signal n (SIGHUP, SIGINT, SIGTERM), la partie en cours gardée.\n"
    "Voir aussi : sdk36 --help, pour les grilles sans fenêtre.\n";

// Writes the help or the version; a failed write (a full device, a closed
// pipe) is said as sdk36 says it, with its status.
int Print(const char* text) {
  std::signal(SIGPIPE, SIG_IGN);  // a closed pipe as a failed write, not a silent death
  if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  std::fputs("mosalix : Impossible d'écrire sur la sortie standard.\n", stderr);
  return kRefused;
}

}  // namespace

int main(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  if (arguments.isEmpty()) arguments << QStringLiteral("mosalix");
  const CommandLine line = Read(arguments);
  switch (line.request) {
    case CommandLine::Help:
      return Print(kHelp);
    case CommandLine::Version:
      return Print("mosalix (Mosalix) " MOSALIX_VERSION "\n");
    case CommandLine::Refused:
      std::fprintf(stderr, "mosalix : %s « mosalix --help » décrit l'usage.\n", line.message.toLocal8Bit().constData());
      return kRefused;
    case CommandLine::Start:
      break;
  }

  // Without a display Qt would abort with messages in English about platform
  // plugins; say it plainly instead: at once when no display is named at all,
  // otherwise once Qt has failed to open the one named.
  const Displays displays = Named(line);
  noDisplayMessage =
      QStringLiteral("mosalix : Aucun affichage disponible (%1).\n").arg(NoDisplayReason(displays)).toLocal8Bit();
  if (displays.None()) {
    std::fputs(noDisplayMessage.constData(), stderr);
    return kNoDisplay;
  }
  qtlayer::Application app(argc, argv, ExitWithoutDisplay);
  qtlayer::InstallFrenchTranslations();
  QGuiApplication::setDesktopFileName(QStringLiteral(MOSALIX_APP_ID));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/mosalix/mosalix.png")));
  Form3 = new TForm3;
  // The game's commands, and the game in progress kept.
  Form3->AddGameCommands();
  // "Affichage", and the last session's zoom and choices.
  Form3->AddViewCommands();
  // Ended from outside (a shutdown, a logout, Ctrl-C in the terminal): the
  // loops return, and the game in progress is saved below as a close saves it.
  int endedBy = 0;
  const qtlayer::EndSignals endSignals([&endedBy](int signal) {
    endedBy = signal;
    Form3->StopForEnd();
  });
  Form3->show();
  // A window manager activates a new window by itself; without one (a bare
  // X server) the window asks, so that its first cell takes the keys.
  Form3->activateWindow();
  // Opened once the window is shown, so that a refused file's box stands
  // over it.
  if (!line.file.isEmpty()) Form3->OpenAtStart(line.file);
  if (line.resume) Form3->ResumeAtStart();
  app.exec();
  int status = 0;
  if (endedBy != 0) {
    QString error;
    if (!Form3->SaveAtEnd(error)) std::fprintf(stderr, "mosalix : %s\n", error.toLocal8Bit().constData());
    status = 128 + endedBy;
  }
  delete Form3;
  return status;
}
