#include "command.h"

#include <cstdio>

namespace mosalix::cli {

std::string OneLine(std::string text) {
  for (char& ch : text) {
    if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
  }
  return text;
}

void Print(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    throw Failure{"impossible d'écrire sur la sortie standard."};
  }
}

}  // namespace mosalix::cli
