// Makes the simulated devices known to the launcher.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/machine/endpoint.h"
#include "platform/machine/launcher.h"
#include "sim/gps_receiver.h"
#include "sim/meter.h"
#include "sim/replay.h"

// Each registration pairs a kind's text with a factory and its help. A factory gets the whole
// endpoint text, and on failure it prints the reason and returns nullptr, so the launcher has to
// expect a null endpoint.
void registerSimulatedDevices() {
  pc::registerEndpointKind(
      "sim:meter",
      [](const std::string& endpointText) -> std::unique_ptr<pc::SerialEndpoint> {
        sim::MeterOptions options;
        std::string error;
        // Parsing fills the options first, so a SimulatedMeter is built from options that parsed
        // in full.
        if (!sim::parseMeterOptions(endpointText, &options, &error)) {
          // Said before the machine starts, next to the launcher's own
          // complaint.
          std::fprintf(stderr, "%s: %s\n", endpointText.c_str(), error.c_str());
          return nullptr;
        }
        return std::make_unique<sim::SimulatedMeter>(options, endpointText);
      },
      sim::meterHelp());
  pc::registerEndpointKind(
      "sim:gps",
      [](const std::string& endpointText) -> std::unique_ptr<pc::SerialEndpoint> {
        std::string error;
        auto receiver = sim::makeGpsReceiver(endpointText, &error);
        if (!receiver) std::fprintf(stderr, "%s: %s\n", endpointText.c_str(), error.c_str());
        return receiver;
      },
      sim::gpsHelp());
  // This kind ends in a colon because a file name must follow. makeReplayLine cuts the same
  // literal off the front by its length, so a change here has to be made there too.
  pc::registerEndpointKind(
      "sim:replay:",
      [](const std::string& endpointText) -> std::unique_ptr<pc::SerialEndpoint> {
        std::string error;
        auto line = sim::makeReplayLine(endpointText, &error);
        if (!line) std::fprintf(stderr, "%s: %s\n", endpointText.c_str(), error.c_str());
        return line;
      },
      {"sim:replay:FILE[:COMn]",
       "a port of the trace FILE played back at its own pace (COMn: which port; default the "
       "first that received anything)",
       {}});
}
