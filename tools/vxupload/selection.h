// Which files of the logger's catalogue were asked for: catalogue numbers
// ("3"), ranges of them ("2-5") and names, as given on the command line or
// typed at the prompt (separated by blanks or commas). A name is the one
// written exactly (or in its escaped form, for names with bytes that cannot
// be typed), else the one that differs from it only in case; a name that
// matches two entries only without regard to case names neither.
#pragma once
#include <string>
#include <vector>

#include "pcside/upload_client.h"

// The words of a typed answer.
std::vector<std::string> selectionWords(const std::string& line);

// The catalogue numbers the words name, in order, each once; the words that
// name nothing in the catalogue go to unknown, those that name more than one
// file to ambiguous.
std::vector<int> selectFiles(const std::vector<std::string>& words,
                             const std::vector<pcside::CatalogueEntry>& catalogue,
                             std::vector<std::string>* unknown,
                             std::vector<std::string>* ambiguous);

// A catalogue name as shown to a person: the name field without its
// trailing blanks, anything unprintable escaped (pcside::escaped).
std::string shownName(const pcside::CatalogueEntry& e);
