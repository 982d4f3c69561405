// The options of a simulated device's endpoint text, "sim:meter:seed=4:autowheel":
// one tokenizer for every kind, and the table form each kind describes its
// options in, so that what it accepts and what --help says come from one place.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/machine/endpoint.h"

namespace sim {

// One option: "autowheel" (a flag) or "seed=4".
struct EndpointToken {
  std::string text;   // as written: "seed=4"
  std::string key;    // "seed"
  std::string value;  // "4"
  bool hasValue = false;
  size_t at = 0;  // where the option starts in the endpoint text
};

// Splits the text after its kind ("sim:meter") at each ':'. False (and why)
// when the text is not of that kind ("sim:meterx").
bool splitEndpoint(const std::string& endpointText, const std::string& kind,
                   std::vector<EndpointToken>* tokens, std::string* error);

// One option a kind offers: how it is written, what it does, and how its
// value is taken into the kind's options (false and why for a bad value).
template <typename Options>
struct OptionRule {
  const char* key;     // "dipole"; a flag has no '=' in its syntax
  const char* syntax;  // "dipole=V|H|both"
  const char* what;    // for --help
  std::function<bool(const std::string& value, Options*, std::string* error)> take;
  bool flag() const { return std::string(syntax).find('=') == std::string::npos; }
};

// Takes one token by the rules; false (and why) for an unknown option, a
// flag given a value, or a bad (or missing) value.
template <typename Options>
bool takeToken(const EndpointToken& t, const std::vector<OptionRule<Options>>& rules, Options* o,
               std::string* error, const std::string& whose) {
  for (const OptionRule<Options>& s : rules) {
    if (t.key != s.key) continue;
    if (s.flag() && t.hasValue) {
      if (error) *error = std::string(s.key) + " takes no value";
      return false;
    }
    return s.take(t.value, o, error);  // a missing value is a bad one
  }
  if (error) *error = "unknown option '" + t.text + "' for " + whose;
  return false;
}

// The --help lines of a table of rules.
template <typename Options>
std::vector<pc::EndpointOptionHelp> optionHelp(const std::vector<OptionRule<Options>>& rules) {
  std::vector<pc::EndpointOptionHelp> help;
  for (const OptionRule<Options>& s : rules) help.push_back({s.syntax, s.what});
  return help;
}

}  // namespace sim
