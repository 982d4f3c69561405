// Which files of the logger's catalogue were asked for: catalogue numbers
// ("3"), ranges of them ("2-5") and names (case does not matter), as given on
// the command line or typed at the prompt (separated by blanks or commas).
#pragma once
#include <string>
#include <vector>

#include "pcside/upload_client.h"

// The words of a typed answer.
std::vector<std::string> selectionWords(const std::string& line);

// The catalogue numbers the words name, in order, each once; the words that
// name nothing in the catalogue go to unknown.
std::vector<int> selectFiles(const std::vector<std::string>& words,
                             const std::vector<pcside::CatalogueEntry>& catalogue,
                             std::vector<std::string>* unknown);

// A catalogue name as shown to a person: the name field without its
// trailing blanks, anything unprintable as "?".
std::string shownName(const pcside::CatalogueEntry& e);
