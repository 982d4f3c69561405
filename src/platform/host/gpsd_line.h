// A GPS port fed by gpsd ("--com2=gpsd[:HOST[:PORT][:DEVICE]]"): the
// receiver's NMEA sentences, as gpsd passes them on, arrive as a receiver's
// bytes would, so that several programs share one receiver. The line takes
// any settings and sends nothing.
#pragma once
#include <memory>
#include <string>

#include "platform/machine/endpoint.h"

namespace pc {

// Whether the text names gpsd ("gpsd" or "gpsd:...").
bool isGpsdEndpoint(const std::string& endpointText);

// The endpoint of a "gpsd..." text; null with *error said for a malformed
// one. gpsd is tried at once (a bounded try), so that how it stands is known
// before the program starts; then it is connected while the port is open.
std::unique_ptr<SerialEndpoint> makeGpsdEndpoint(const std::string& endpointText,
                                                 std::string* error);

// How long the first try may take before the program goes on without an
// answer (gpsd on another host, a slow name lookup).
constexpr int kGpsdFirstTryMs = 1500;
// Between two tries while gpsd is away.
constexpr int kGpsdRetryMs = 1000;
// A connect that has not completed by then is given up.
constexpr int kGpsdConnectMs = 3000;
// A name lookup that has not answered by then is given up.
constexpr int kGpsdLookupMs = 10000;

}  // namespace pc
