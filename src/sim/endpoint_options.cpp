/*
 * Cuts an endpoint text into options at each ':' after its kind, and each option at its first '=',
 * noting where it starts so that a caller can take the rest of the text uncut.
 */
#include "sim/endpoint_options.h"

namespace sim {

bool splitEndpoint(const std::string& endpointText, const std::string& kind,
                   std::vector<EndpointToken>* tokens, std::string* error) {
  tokens->clear();
  if (endpointText.compare(0, kind.size(), kind) != 0 ||
      (endpointText.size() > kind.size() && endpointText[kind.size()] != ':')) {
    if (error) *error = "not " + kind + ": " + endpointText;
    return false;
  }
  size_t pos = kind.size();
  // A ':' at the very end still gives one token, an empty one: for "sim:meter:" it starts at 10.
  while (pos < endpointText.size()) {
    const size_t start = pos + 1;
    const size_t next = endpointText.find(':', start);
    EndpointToken t;
    t.text =
        endpointText.substr(start, next == std::string::npos ? std::string::npos : next - start);
    t.at = start;
    const size_t eq = t.text.find('=');
    t.key = t.text.substr(0, eq);
    t.hasValue = eq != std::string::npos;
    if (t.hasValue) t.value = t.text.substr(eq + 1);
    tokens->push_back(std::move(t));
    pos = next == std::string::npos ? endpointText.size() : next;
  }
  return true;
}

}  // namespace sim
