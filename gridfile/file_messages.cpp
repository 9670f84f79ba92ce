/*
 * Turns failures of loading and storing into complete French sentences. A reason comes as a
 * fragment from SystemReason, for an errno, or from KindText, for a file mode. The builders in
 * `messages` put it after the file name and add the final punctuation. Names pass through Quoted
 * and so through ShownName, which copies printable text and escapes bytes that could disturb a
 * display. Nothing here keeps state or reads errno: the caller passes the error number in.
 */
#include "file_messages.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "gridfile.h"

namespace mosalix::gridfile {

// The wordings start in lower case and carry no final period, because the message builders place
// them after " : " and close the sentence themselves. A new wording must keep that form.
std::string SystemReason(int error) {
  switch (error) {
    case ENOENT: return "fichier ou dossier introuvable";
    case ENOTDIR: return "un élément du chemin n'est pas un dossier";
    case EISDIR: return "c'est un dossier";
    case EACCES: return "permission refusée";
    case EPERM: return "opération non permise";
    case EROFS: return "système de fichiers en lecture seule";
    case ENOSPC: return "plus de place sur le disque";
#ifdef EDQUOT
    case EDQUOT: return "quota de disque dépassé";
#endif
    case EFBIG: return "fichier trop grand";
    case EIO: return "erreur d'entrée-sortie";
    case ENAMETOOLONG: return "nom trop long";
    case ELOOP: return "trop de liens symboliques à suivre (les liens forment peut-être une boucle)";
    case EMFILE: return "trop de fichiers ouverts par le programme";
    case ENFILE: return "trop de fichiers ouverts sur le système";
    case ETXTBSY: return "fichier exécutable en cours d'utilisation";
    case EBUSY: return "fichier ou périphérique occupé";
    case EXDEV: return "opération impossible entre deux systèmes de fichiers différents";
    case ENXIO: return "périphérique ou adresse introuvable";
    case ENODEV: return "périphérique introuvable";
    case EINVAL: return "opération ou nom invalide pour ce fichier";
    case EAGAIN: return "ressource momentanément indisponible, réessayez";
#if EWOULDBLOCK != EAGAIN
    // Compiled only where the two numbers differ: on Linux they are equal, and two case labels of
    // the same value do not compile.
    case EWOULDBLOCK: return "ressource momentanément indisponible, réessayez";
#endif
    case EMLINK: return "trop de liens vers ce fichier";
    case EOVERFLOW: return "taille ou position hors des limites du programme";
    case EFAULT: return "adresse mémoire invalide";
    case EINTR: return "opération interrompue";
    case ESPIPE: return "pas de déplacement possible dans ce fichier";
    case EPIPE: return "le programme qui lisait a fermé le tube";
    case ENOMEM: return "mémoire insuffisante";
    case EBADF: return "descripteur de fichier invalide";
    case EEXIST: return "le fichier existe déjà";
    case ENOTEMPTY: return "dossier non vide";
#ifdef ESTALE
    case ESTALE: return "fichier réseau périmé (supprimé ou déplacé sur le serveur)";
#endif
    case EOPNOTSUPP: return "opération non prise en charge par ce système de fichiers";
#if defined(ENOTSUP) && ENOTSUP != EOPNOTSUPP
    // Same guard against a duplicate label: Linux gives ENOTSUP and EOPNOTSUPP one number.
    case ENOTSUP: return "opération non prise en charge par ce système de fichiers";
#endif
    case ENOLCK: return "aucun verrou disponible";
    case ETIMEDOUT: return "délai d'attente dépassé";
#ifdef ENOTCONN
    case ENOTCONN: return "système de fichiers déconnecté";
#endif
#ifdef ENOMEDIUM
    case ENOMEDIUM: return "aucun support dans le lecteur";
#endif
#ifdef EUCLEAN
    case EUCLEAN: return "système de fichiers endommagé";
#endif
    default: break;
  }
  // A number without a case still reaches the user: 9999 gives "erreur du système n° 9999".
  return "erreur du système n° " + std::to_string(error);
}

namespace {

void Escape(std::string& out, unsigned char byte) {
  // Exactly a backslash, "x", two digits and the final NUL: byte 0x1B becomes \x1B.
  char hex[5];
  std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(byte));
  out += hex;
}

// The length of the well-formed UTF-8 sequence at the start of `s` and its
// code point, or 0: overlong forms, surrogates, code points past U+10FFFF and
// cut sequences are not well-formed.
std::size_t Sequence(std::string_view s, std::uint32_t& code) {
  // Plain char may be signed, which would make bytes from 0x80 up negative and break the range
  // tests below.
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  // Reads without a size check, so `s` must not be empty; ShownName calls only while bytes remain.
  const unsigned char lead = at(0);
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
  // C0 and C1 are left out as leads: they could only encode code points below 0x80, which take one
  // byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    // E0 followed by less than A0 would be overlong, a code point below U+0800.
    if (lead == 0xE0) low = 0xA0;
    // ED followed by A0 or more would be a surrogate, U+D800 to U+DFFF.
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    // Below 90 the code point would be under U+10000, overlong; after F4, above 8F, it would pass
    // U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Must come before the loop, which reads up to `length` bytes.
  if (s.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char b = at(i);
    if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF)) return 0;
    // Each continuation byte adds six bits: E2 80 AE goes 0x2, 0x80, then 0x202E, an override that
    // ShownName escapes.
    code = (code << 6) | (b & 0x3F);
  }
  return length;
}

// Characters that are valid text but act on the display instead of showing.
bool ActsOnDisplay(std::uint32_t code) {
  return (code >= 0x80 && code <= 0x9F) ||      // C1 controls (0x9B: a terminal's CSI)
         code == 0x2028 || code == 0x2029 ||    // line and paragraph separators
         code == 0x061C || code == 0x200E || code == 0x200F ||  // direction marks
         (code >= 0x202A && code <= 0x202E) ||  // embeddings and overrides
         (code >= 0x2066 && code <= 0x2069);    // isolates
}

}  // namespace

std::string ShownName(std::string_view name) {
  std::string out;
  // A lower bound only: an escaped byte takes four characters, and the string then grows.
  out.reserve(name.size());
  std::size_t i = 0;
  while (i < name.size()) {
    const unsigned char byte = static_cast<unsigned char>(name[i]);
    if (byte < 0x80) {
      if (byte < 0x20 || byte == 0x7F) {
        Escape(out, byte);
      } else {
        out.push_back(static_cast<char>(byte));
      }
      ++i;
      continue;
    }
    std::uint32_t code = 0;
    const std::size_t length = Sequence(name.substr(i), code);
    if (length == 0) {
      Escape(out, byte);  // not valid UTF-8: this byte alone, then start again after it
      ++i;
      continue;
    }
    for (std::size_t k = 0; k < length; ++k) {
      // The test is on the whole character, so its bytes are all escaped or all copied; escaping
      // just some would leave invalid UTF-8.
      if (ActsOnDisplay(code)) {
        Escape(out, static_cast<unsigned char>(name[i + k]));
      } else {
        out.push_back(name[i + k]);
      }
    }
    i += length;
  }
  return out;
}

namespace messages {

std::string KindText(mode_t mode) {
  // Shares the EISDIR wording, so a folder reads the same whether its mode or a failed call
  // revealed it.
  if (S_ISDIR(mode)) return SystemReason(EISDIR);
  if (S_ISFIFO(mode)) return "c'est un tube nommé, pas un fichier ordinaire";
  if (S_ISCHR(mode)) return "c'est un périphérique, pas un fichier ordinaire";
  if (S_ISBLK(mode)) return "c'est un périphérique de blocs, pas un fichier ordinaire";
  if (S_ISSOCK(mode)) return "c'est une socket, pas un fichier ordinaire";
  // Also what a regular file's mode would get, so callers must rule that kind out first.
  return "ce n'est pas un fichier ordinaire";
}

std::string Quoted(const std::string& path) { return "« " + ShownName(path) + " »"; }

std::string Open(const std::string& path, const std::string& reason) {
  return "Impossible d'ouvrir le fichier " + Quoted(path) + " : " + reason + ".";
}

std::string Read(const std::string& path, const std::string& reason) {
  return "Impossible de lire le fichier " + Quoted(path) + " : " + reason + ".";
}

std::string Create(const std::string& path, const std::string& reason) {
  return "Impossible de créer le fichier " + Quoted(path) + " : " + reason + ".";
}

std::string OpenForWriting(const std::string& path, const std::string& reason) {
  return "Impossible d'ouvrir le fichier " + Quoted(path) + " pour y écrire : " + reason + ".";
}

std::string Write(const std::string& path, const std::string& reason, bool partial) {
  // With `partial` the warning follows the reason and brings its own period, hence the choice
  // between two endings.
  return "Impossible d'écrire le fichier " + Quoted(path) + " : " + reason +
         (partial ? " ; le fichier est peut-être incomplet." : ".");
}

}  // namespace messages
}  // namespace mosalix::gridfile
