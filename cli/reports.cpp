#include "reports.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "command.h"

#include "geometry.h"

namespace mosalix::cli {

namespace {

std::atomic<bool> interruptRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");

extern "C" void OnInterrupt(int) { interruptRequested.store(true, std::memory_order_relaxed); }

std::string UnitName(const search::Conflict& c) {
  switch (c.unit) {
    case UnitKind::Row: return "la ligne " + std::to_string(c.index + 1);
    case UnitKind::Column: return "la colonne " + std::to_string(c.index + 1);
    case UnitKind::Box: break;
  }
  return "le bloc " + std::to_string(c.index + 1);
}

const char* UnitCode(UnitKind kind) {
  switch (kind) {
    case UnitKind::Row: return "row";
    case UnitKind::Column: return "column";
    case UnitKind::Box: break;
  }
  return "box";
}

std::string JsonCell(int n) {
  return "{\"row\":" + std::to_string(RowOf(n) + 1) + ",\"column\":" + std::to_string(ColumnOf(n) + 1) + "}";
}

}  // namespace

double ReadTimeout(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // strtod also takes "inf", "nan" and hexadecimal numbers: only plain decimals are timeouts.
  const bool plain = !text.empty() && text.find_first_not_of("0123456789.,") == std::string::npos;
  if (!plain || end == nullptr || *end != '\0' || !(value > 0) || value > 1e9) {
    throw Failure{"L'option « --timeout » attend un nombre de secondes positif, pas « " + text + " »."};
  }
  return value;
}

std::string CellName(int n) {
  return "ligne " + std::to_string(RowOf(n) + 1) + ", colonne " + std::to_string(ColumnOf(n) + 1);
}

std::string ConflictSentence(const search::Conflict& c) {
  return "Le symbole « " + std::string(1, c.symbol) + " » figure deux fois dans " + UnitName(c) + " : " +
         CellName(c.first) + " et " + CellName(c.second) + ".";
}

std::string Grouped(std::uint64_t value) {
  std::string digits = std::to_string(value);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), " ");
  return digits;
}

std::string Seconds(double seconds, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, seconds);
  std::string out = text;
  for (char& ch : out) {
    if (ch == '.') ch = ',';
  }
  return out + " s";
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char b = p[i];
    if (b == '"' || b == '\\') {
      out += '\\';
      out += static_cast<char>(b);
      ++i;
    } else if (b < 0x20 || b == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", b);
      out += escaped;
      ++i;
    } else if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
    } else {
      // The length of a well-formed sequence starting here, or 0.
      std::size_t length = 0;
      if (b >= 0xC2 && b <= 0xDF) length = 2;
      else if (b >= 0xE0 && b <= 0xEF) length = 3;
      else if (b >= 0xF0 && b <= 0xF4) length = 4;
      bool ok = length != 0 && i + length <= n;
      for (std::size_t k = 1; ok && k < length; ++k) ok = (p[i + k] & 0xC0) == 0x80;
      if (ok && length == 3) {
        const unsigned char c = p[i + 1];
        ok = !(b == 0xE0 && c < 0xA0) && !(b == 0xED && c > 0x9F);  // overlong, surrogates
      }
      if (ok && length == 4) {
        const unsigned char c = p[i + 1];
        ok = !(b == 0xF0 && c < 0x90) && !(b == 0xF4 && c > 0x8F);  // overlong, beyond U+10FFFF
      }
      if (ok) {
        out.append(text, i, length);
        i += length;
      } else {
        out += "\\ufffd";
        ++i;
      }
    }
  }
  return out + "\"";
}

std::string JsonConflicts(const std::vector<search::Conflict>& conflicts) {
  std::string json = "[";
  for (std::size_t i = 0; i < conflicts.size(); ++i) {
    const search::Conflict& c = conflicts[i];
    if (i > 0) json += ",";
    json += std::string("{\"unit\":\"") + UnitCode(c.unit) + "\",\"index\":" + std::to_string(c.index + 1) +
            ",\"symbol\":\"" + c.symbol + "\",\"cells\":[" + JsonCell(c.first) + "," + JsonCell(c.second) + "]}";
  }
  return json + "]";
}

SearchProgressLine::SearchProgressLine() : enabled_(isatty(STDERR_FILENO) == 1) {}

void SearchProgressLine::Show(const search::Stats& stats) {
  if (!enabled_ || stats.seconds < 1.0) return;
  const std::string line = "Recherche en cours : " + Seconds(stats.seconds, 1) + ", " + Grouped(stats.conflicts) +
                           " conflits (Ctrl-C pour arrêter)";
  std::fprintf(stderr, "\r%s\033[K", line.c_str());
  std::fflush(stderr);
  shown_ = true;
}

void SearchProgressLine::Erase() {
  if (!shown_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  shown_ = false;
}

const std::atomic<bool>& CatchInterrupt() {
  interruptRequested.store(false);
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  return interruptRequested;
}

}  // namespace mosalix::cli
