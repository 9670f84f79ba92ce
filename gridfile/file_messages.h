// The French messages of load and store, shared by their two sources.
#pragma once

#include <sys/types.h>

#include <string>

namespace mosalix::gridfile::messages {

// The reason why a file of this kind is not read or written as a grid file:
// "c'est un dossier", "c'est un tube nommé, pas un fichier ordinaire"…
std::string KindText(mode_t mode);

// « name », the name shown through ShownName.
std::string Quoted(const std::string& path);

std::string Open(const std::string& path, const std::string& reason);
std::string Read(const std::string& path, const std::string& reason);
std::string Create(const std::string& path, const std::string& reason);
// A file that exists and is written in place could not be opened for writing.
std::string OpenForWriting(const std::string& path, const std::string& reason);
// `partial`: some bytes were written before the failure, so the file may
// hold part of the new grid.
std::string Write(const std::string& path, const std::string& reason, bool partial = false);

}  // namespace mosalix::gridfile::messages
