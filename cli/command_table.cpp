// The table of sdk36's subcommands: for each its name, operand, options and
// help, and the handler that does its work (in NAME_command.cpp). The
// dispatch, "sdk36 --help", the reading of every command line and the tests
// of the completion and the manual pages all go by this table; a new
// subcommand is a new entry here and its handler file.
#include <initializer_list>
#include <string>

#include "command.h"

namespace mosalix::cli {

namespace {

// One exit status in a command's help: the words that follow its number,
// with what separates them from the next ("une seule solution, ").
struct StatusWords {
  ExitStatus status;
  const char* words;
};

// "Code de sortie : " + `lead`, then each status's number (from ExitStatus)
// and its words.
std::string ExitStatusHelp(const char* lead, std::initializer_list<StatusWords> statuses) {
  std::string text = std::string("Code de sortie : ") + lead;
  for (const StatusWords& s : statuses) text += std::to_string(static_cast<int>(s.status)) + " " + s.words;
  return text;
}

// The exit statuses of hint and explain, those of check.
std::string LikeCheck() {
  return ExitStatusHelp("celui de « check » (",
                        {{ExitStatus::Success, "une seule solution, "},
                         {ExitStatus::Several, "plusieurs, "},
                         {ExitStatus::NoSolution, "aucune ou des\ndonnées qui se contredisent, "},
                         {ExitStatus::Undecided, "indécis, "},
                         {ExitStatus::Interrupted, "interrompu, "},
                         {ExitStatus::Refused, "en cas d'erreur).\n"}});
}

// explain's -o.
constexpr Option kExplainOutputOption{"-o", ValueKind::File, "SORTIE",
                                      "enregistre dans SORTIE la grille que les étapes atteignent ; un nom\n"
                                      "en .sdkp en fait une partie, qui garde les données de la grille et\n"
                                      "les candidats que les étapes ont barrés"};

}  // namespace

ExitStatus Run(const Arguments& arguments);       // run_command.cpp
ExitStatus Solve(const Arguments& arguments);     // solve_command.cpp
ExitStatus Check(const Arguments& arguments);     // check_command.cpp
ExitStatus Rate(const Arguments& arguments);      // rate_command.cpp
ExitStatus Hint(const Arguments& arguments);      // hint_command.cpp
ExitStatus Explain(const Arguments& arguments);   // explain_command.cpp
ExitStatus Generate(const Arguments& arguments);  // generate_command.cpp
ExitStatus Pdf(const Arguments& arguments);       // pdf_command.cpp

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands{
      {"run",
       "FICHIER",
       {{"--switches", ValueKind::Text, "B0B1B2B3B4", "les passes T0 à T4, cinq caractères 0 ou 1 (01111 par défaut)"},
        {"--trace", ValueKind::None, nullptr,
         "une ligne par action de la solution, dans l'ordre :\n"
         "  paint N #RRGGBB    case N peinte\n"
         "  place N S #RRGGBB  symbole S placé dans la case N"},
        {"-o", ValueKind::File, "SORTIE",
         "crée ou remplace le fichier SORTIE ; un lien est suivi\n"
         "jusqu'au fichier qu'il désigne, un tube ou un\n"
         "périphérique est écrit directement"},
        kInPlaceOption},
       "charge la grille 36 x 36 du fichier FICHIER (format .sdk ; un tube\n"
       "convient aussi, comme <(commande) ou /dev/stdin, jusqu'à 1 Mio, et un tube\n"
       "nommé est lu comme par cat, une fois qu'un programme y écrit), lance la\n"
       "solution sans fenêtre ni pause, puis écrit sur la sortie standard :\n"
       "  - sans --trace ni -o : la grille obtenue, 36 lignes de 36 caractères, une\n"
       "    espace pour une case vide, chaque ligne finie par LF ;\n"
       "  - avec --trace : la trace de la solution, qui remplace la grille ;\n"
       "  - avec -o SORTIE : rien (seulement la trace avec --trace) ; la grille obtenue\n"
       "    va dans le fichier SORTIE, au format .sdk (fins de ligne CR LF).\n",
       ExitStatusHelp("",
                      {{ExitStatus::Success, "si la solution a été lancée (et la grille enregistrée avec\n-o), "},
                       {ExitStatus::Refused, "en cas d'erreur, avec un message d'une ligne sur la sortie d'erreur.\n"}}),
       Run},

      {"solve",
       "FICHIER",
       {{"-o", ValueKind::File, "SORTIE",
         "enregistre la solution dans SORTIE au lieu de l'écrire ; un nom en\n"
         ".sdkp en fait une partie, qui garde les données de la grille"},
        kTimeoutOption,
        kThreadsOption,
        kInPlaceOption},
       "résout la grille du fichier FICHIER et dit, sur la sortie d'erreur, si\n"
       "sa solution est unique. La solution, vérifiée, est écrite sur la sortie standard\n"
       "(36 lignes, comme « run ») ou enregistrée dans SORTIE (fichier .sdk). Une partie\n"
       "(fichier .sdkp, où la fenêtre garde une partie en cours) est résolue à partir de\n"
       "ses données, sans ses entrées.\n",
       std::string(
           "Une recherche de plus d'une seconde s'affiche sur la sortie d'erreur quand c'est un\n"
           "terminal ; Ctrl-C l'arrête sans rien écrire.\n") +
           ExitStatusHelp("",
                          {{ExitStatus::Success, "une seule solution, "},
                           {ExitStatus::Several, "plusieurs (l'une est écrite), "},
                           {ExitStatus::NoSolution, "aucune\n(rien n'est écrit ; des données qui se contredisent sont nommées), "},
                           {ExitStatus::Undecided, "indécis dans\nle temps donné (une solution trouvée est écrite), "},
                           {ExitStatus::Interrupted, "interrompu par Ctrl-C,\n"},
                           {ExitStatus::Refused, "en cas d'erreur.\n"}}),
       Solve},

      {"check",
       "FICHIER",
       {kTimeoutOption, kJsonOption, kThreadsOption},
       "écrit un rapport sur la grille du fichier FICHIER : le nombre de cases\n"
       "remplies, les conflits entre elles (ligne, colonne), le verdict (aucune solution,\n"
       "une seule solution, plusieurs solutions ou indécis), et ce que fait la passe\n"
       "« Solution » de la fenêtre, avec les passes du démarrage (T1 à T4) : remplir la\n"
       "grille, ou en laisser des cases vides (rien à remplir dans une grille pleine).\n"
       "Une partie (fichier .sdkp) est vérifiée comme le fait « Vérifier » dans la fenêtre :\n"
       "le verdict de ses données, puis ses entrées (les cases remplies depuis), les\n"
       "fausses nommées ; la passe « Solution » part de la grille où la partie en est.\n",
       ExitStatusHelp("celui de « solve » (",
                      {{ExitStatus::Success, "une seule solution, "},
                       {ExitStatus::Several, "plusieurs, "},
                       {ExitStatus::NoSolution, "aucune,\n"},
                       {ExitStatus::Undecided, "indécis, "},
                       {ExitStatus::Interrupted, "interrompu, "},
                       {ExitStatus::Refused, "en cas d'erreur).\n"}}),
       Check},

      {"rate",
       "FICHIER",
       {kTimeoutOption, kJsonOption, kThreadsOption},
       "évalue la difficulté de la grille du fichier FICHIER (format .sdk) d'après les\n"
       "techniques qu'il faut pour la finir, appliquées de la plus simple à la plus difficile, la\n"
       "plus simple qui s'applique d'abord, et écrit le nombre de données (cases remplies), le\n"
       "nombre d'applications de chaque technique et le niveau :\n"
       "  facile      les candidats uniques et les singletons cachés suffisent (ceux de la\n"
       "              « Solution » de la fenêtre, qui remplit alors la grille) ;\n"
       "  moyen       il faut aussi les candidats bloqués (pointage, réclamation) ;\n"
       "  difficile   il faut aussi les paires, triplets et quadruplets, nus ou cachés ;\n"
       "  expert      il faut aussi les X-wings, swordfish et jellyfish, les XY-wings et\n"
       "              XYZ-wings, ou les chaînes X et XY (voir « hint ») ;\n"
       "  extrême     ces techniques ne suffisent pas : il faut une recherche.\n"
       "Une grille dont les données se contredisent, sans solution ou à plusieurs solutions\n"
       "n'a pas de niveau : le rapport dit pourquoi. Une partie (fichier .sdkp) est évaluée\n"
       "par ses données, et ses entrées fausses sont nommées.\n",
       ExitStatusHelp("",
                      {{ExitStatus::Success, "une seule solution, "},
                       {ExitStatus::Several, "plusieurs solutions, "},
                       {ExitStatus::NoSolution, "aucune solution ou des\ndonnées qui se contredisent, "},
                       {ExitStatus::Undecided, "indécis, "},
                       {ExitStatus::Interrupted, "interrompu par Ctrl-C, "},
                       {ExitStatus::Refused, "en cas d'erreur.\n"}}),
       Rate},

      {"hint",
       "FICHIER",
       {kJsonOption, kNoChainsOption, kChainsOption},
       "donne l'étape suivante de la grille du fichier FICHIER, comme un indice :\n"
       "la plus simple qui s'applique, dans l'ordre des niveaux de « rate », en une phrase qui\n"
       "nomme la technique, les cases du motif et ce que l'étape place ou retire, suivie des\n"
       "cases une par ligne (motif, candidats retirés, symbole placé). Les lignes, colonnes et\n"
       "blocs sont comptés à partir de 1, les blocs de gauche à droite puis de haut en bas\n"
       "(bloc 1 en haut à gauche, bloc 6 en haut à droite, bloc 36 en bas à droite) ; une case\n"
       "s'écrit L5C12 (ligne 5, colonne 12). Les candidats sont ceux que les cases remplies\n"
       "laissent. Là où ces techniques sont bloquées, l'indice est une chaîne de contradiction,\n"
       "de vérité ou dynamique ; avec --no-chains, c'est le symbole de la solution pour la case\n"
       "qui a le moins de candidats. Une grille dont les données se contredisent, sans solution\n"
       "ou à plusieurs solutions n'a pas d'indice : le rapport dit pourquoi.\n"
       "Sur une partie (fichier .sdkp), l'indice continue là où la fenêtre en était : ses\n"
       "entrées sont distinguées de ses données, une entrée fausse est nommée comme telle, et\n"
       "les candidats barrés par les indices appliqués restent barrés.\n"
       "Les techniques : candidat unique et singleton caché ; candidats bloqués ; paires,\n"
       "triplets et quadruplets nus ou cachés ; X-wing, swordfish et jellyfish sur les lignes\n"
       "ou les colonnes ; XY-wing et XYZ-wing ; chaînes X (d'un seul symbole, jusqu'à 13\n"
       "liens ; le coloriage simple en est la forme courte) et chaînes XY (jusqu'à 10 cases).\n",
       std::string(
           "La recherche de la solution s'affiche sur la sortie d'erreur quand elle dure plus\n"
           "d'une seconde et que c'est un terminal ; Ctrl-C l'arrête sans rien écrire.\n") +
           LikeCheck(),
       Hint},

      {"explain",
       "FICHIER",
       {kJsonOption, kNoChainsOption, kChainsOption, kExplainOutputOption, kInPlaceOption},
       "donne toutes les étapes, de la grille du fichier FICHIER jusqu'à sa\n"
       "solution, une ligne numérotée par étape, chacune la plus simple qui s'applique alors\n"
       "(comme « hint », dont elle reprend les phrases ; là où les techniques des niveaux\n"
       "facile à expert sont bloquées, les chaînes) ; puis les techniques employées, avec leur\n"
       "nombre d'étapes, et le niveau. Avec --no-chains, les étapes s'arrêtent au premier\n"
       "blocage, et le rapport dit combien de cases restent pour la recherche (niveau « extrême »).\n"
       "Une grille dont les données se contredisent, sans solution ou à plusieurs solutions n'a\n"
       "pas d'explication : le rapport dit pourquoi. Une partie (fichier .sdkp) est expliquée\n"
       "comme « hint » lui donne un indice : depuis la grille où elle en est, avec ses\n"
       "candidats barrés, après le verdict de ses données et la recherche d'entrées fausses.\n",
       std::string(
           "Les étapes, puis la recherche, s'affichent sur la sortie d'erreur quand elles durent\n"
           "plus d'une seconde et que c'est un terminal ; Ctrl-C les arrête sans rien écrire.\n") +
           LikeCheck(),
       Explain},

      {"generate",
       nullptr,
       {{"--level", ValueKind::Text, "NIVEAU", "facile (par défaut), moyen, difficile, expert ou extrême (ou extreme)"},
        {"--seed", ValueKind::Text, "N",
         "la graine, un entier de 0 à 18446744073709551615 : la même graine et les\n"
         "mêmes options donnent les mêmes grilles, sur toute machine ; la grille i\n"
         "d'un lot est la première de la graine N + i - 1. Sans --seed, une graine\n"
         "nouvelle est tirée et écrite sur la sortie d'erreur"},
        {"--count", ValueKind::Text, "K", "K grilles (1 par défaut)"},
        {"--minimal", ValueKind::None, nullptr,
         "des grilles minimales : aucune donnée ne peut être retirée sans perdre\n"
         "l'unicité de la solution ou le niveau (une ligne, une colonne ou un bloc\n"
         "peut alors rester vide) ; le générateur cherche aussi plus longtemps à\n"
         "réduire le nombre de données. Compter des secondes, et une minute ou\n"
         "plus pour « extrême », qui occupe alors tous les cœurs du processeur"},
        {"-o", ValueKind::File, "SORTIE",
         "enregistre la grille dans SORTIE (extension .sdk ajoutée ou corrigée\n"
         "au nom du fichier, les dossiers devant lui restant tels quels) ;\n"
         "avec --count K > 1, dans SORTIE-1.sdk à SORTIE-K.sdk"},
        {"--solution", ValueKind::File, "SORTIE",
         "enregistre aussi la solution de chaque grille, nommée de même ; une\n"
         "solution qui irait dans le fichier de sa grille est refusée"},
        {"--symmetry", ValueKind::Text, "none|rotation|mirror",
         "le dessin des données : quelconque (none, par défaut), inchangé par un\n"
         "demi-tour de la grille (rotation) ou par le miroir qui échange ses moitiés\n"
         "gauche et droite (mirror) ; les données vont alors par paires, et avec\n"
         "--minimal aucune paire ne peut être retirée"},
        {"--score", ValueKind::Text, "A-B",
         "seulement des grilles dont la note (de 1,0 à 12,0, voir « rate ») va de A\n"
         "à B, par exemple 7-9 ou 6,5-8 ; sans --level, le niveau est celui de la\n"
         "note A (extrême à partir de 6)"},
        {"--pdf", ValueKind::File, "LIVRET.pdf",
         "fait aussi le livret PDF des grilles faites, comme « pdf » avec\n"
         "--solutions, l'en-tête de chaque grille donnant de plus sa graine ;\n"
         "sans -o, les grilles ne sont écrites que dans le livret"},
        kTitleOption,
        kPaperOption},
       "crée des grilles 36 x 36 du niveau demandé (voir « rate »), chacune avec\n"
       "une seule solution, prouvée par la recherche complète. Les données (cases remplies) sont\n"
       "réparties sur toute la grille : aucune ligne, colonne ou bloc n'est vide. Une grille\n"
       "« facile » est remplie par la « Solution » de la fenêtre (et par « sdk36 run »). Sans -o,\n"
       "les grilles sont écrites sur la sortie standard comme par « run », séparées par une\n"
       "ligne vide.\n",
       std::string(
           "Pendant la création, une ligne de progression s'affiche sur la sortie d'erreur si c'est un\n"
           "terminal ; Ctrl-C arrête proprement (les grilles déjà faites sont gardées).\n"
           "Avec --pdf, les grilles faites avant un Ctrl-C sont mises dans le livret ; --title\n"
           "et --paper ne vont qu'avec --pdf.\n") +
           ExitStatusHelp("",
                          {{ExitStatus::Success, "si toutes les grilles ont été faites, "},
                           {ExitStatus::Interrupted, "interrompu par Ctrl-C,\n"},
                           {ExitStatus::Refused, "en cas d'erreur.\n"}}),
       Generate},

      {"pdf",
       "FICHIER...",
       {{"-o", ValueKind::File, "LIVRET.pdf",
         "écrit le livret dans LIVRET.pdf, créé ou remplacé ; sans -o, il va\n"
         "sur la sortie standard, qui ne doit pas être un terminal"},
        {"--solutions", ValueKind::None, nullptr, "ajoute les solutions à la fin, plus petites, quatre par page"},
        kByScoreOption,
        kTitleOption,
        kPaperOption,
        kTimeoutOption},
       "fait un livret PDF des grilles des fichiers FICHIER..., une par page,\n"
       "dans l'ordre, aussi grande que la page le permet : traits épais entre les blocs,\n"
       "fins entre les cases, symboles centrés en DejaVu Sans Mono (0 pointé, 1 et I à\n"
       "empattements), les données en gras. L'en-tête de chaque page donne le titre, le\n"
       "numéro de la grille, son niveau (voir « rate ») et son nombre de données ; une grille\n"
       "qui n'a pas une seule solution est imprimée aussi, son verdict à la place du niveau.\n"
       "D'une partie (fichier .sdkp), c'est la grille de ses données qui est imprimée.\n"
       "Les polices sont dans le fichier ; aucun affichage n'est nécessaire.\n",
       std::string(
           "Une évaluation de plus d'une seconde s'affiche sur la sortie d'erreur quand c'est un\n"
           "terminal ; Ctrl-C l'arrête sans rien écrire.\n") +
           ExitStatusHelp("",
                          {{ExitStatus::Success, "si le livret a été écrit, quels que soient les verdicts des grilles,\n"},
                           {ExitStatus::Interrupted, "interrompu par Ctrl-C, "},
                           {ExitStatus::Refused, "en cas d'erreur (rien n'est écrit).\n"}}),
       Pdf},
  };
  return commands;
}

}  // namespace mosalix::cli
