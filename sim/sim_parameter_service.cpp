// The parameter command's functions and the end-of-import command, served
// from the instrument's parameter set.
#include "sim_instrument.h"

namespace {
constexpr uint8_t parameterCode = 0x1E;
constexpr uint16_t descriptorArgument = 0x0101;
constexpr uint16_t valueTextArgument = 0x0102;
constexpr uint16_t readValueArgument = 0x0106;
constexpr uint16_t writeValueArgument = 0x0107;
constexpr uint8_t systemCode = 0x16;
constexpr uint16_t endImportArgument = 0x0101;
} // namespace

void SIM_ServeParameters(SimInstrument &instrument) {
  SimParameterSet &set = instrument.parameters();
  const auto serve = [&](uint8_t code, uint16_t argument,
                         std::optional<QByteArray> (SimParameterSet::*function)(const QByteArray &)) {
    instrument.setHandler(code, argument, [&set, function](const SimRequest &request) {
      return (set.*function)(request.body);
    });
  };
  serve(parameterCode, descriptorArgument, &SimParameterSet::readDescriptors);
  serve(parameterCode, valueTextArgument, &SimParameterSet::readValueText);
  serve(parameterCode, readValueArgument, &SimParameterSet::readValue);
  serve(parameterCode, writeValueArgument, &SimParameterSet::writeValue);
  serve(systemCode, endImportArgument, &SimParameterSet::endImport);
}
