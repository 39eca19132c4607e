// Physical constants and the reference state of the model's enthalpies and
// entropies.
#pragma once

namespace vantorel::model {

inline constexpr double kGasConstant = 8.314462618;      // J/(mol K), CODATA 2018 (exact)
inline constexpr double kReferenceTemperature = 298.15;  // K: ideal gas here has H = 0, S = 0
inline constexpr double kReferencePressure = 101325.0;   // Pa: ... at this pressure
inline constexpr double kStandardAtmosphere = 101325.0;  // Pa: defines the normal boiling point

}  // namespace vantorel::model
