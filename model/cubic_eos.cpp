#include "model/cubic_eos.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/constants.h"
#include "model/cubic_roots.h"
#include "model/pure_compound.h"

namespace vantorel::model {

namespace {

struct EquationConstants {
    double d1, d2, omegaA, omegaB;
};

EquationConstants constantsOf(CubicEquation equation) {
    if (equation == CubicEquation::pengRobinson) {
        return {1.0 + std::numbers::sqrt2, 1.0 - std::numbers::sqrt2, 0.45724, 0.07780};
    }
    return {1.0, 0.0, 0.42748, 0.08664};
}

double slopeOfAlpha(CubicEquation equation, double w) {
    if (equation == CubicEquation::soaveRedlichKwong) return 0.480 + 1.574 * w - 0.176 * w * w;
    if (w <= 0.49) return 0.37464 + 1.54226 * w - 0.26992 * w * w;
    return 0.379642 + 1.48503 * w - 0.164423 * w * w + 0.016666 * w * w * w;
}

}  // namespace

struct CubicModel::Mixing {
    double a = 0.0, b = 0.0, dadT = 0.0;
    std::vector<double> aTerms;  // sum_j x_j a_ij, one per compound
    std::vector<double> ai, daiDT;
};

CubicModel::CubicModel(std::vector<Compound> compounds, CubicEquation equation, std::vector<double> kij)
    : PropertyModel(std::move(compounds)), equation_(equation), kij_(std::move(kij)) {
    const EquationConstants c = constantsOf(equation_);
    if (kij_.size() != size() * size()) kij_.assign(size() * size(), 0.0);
    for (const Compound& compound : this->compounds()) {
        const double rtc = kGasConstant * compound.criticalTemperature;
        aCritical_.push_back(c.omegaA * rtc * rtc / compound.criticalPressure);
        b_.push_back(c.omegaB * rtc / compound.criticalPressure);
        m_.push_back(slopeOfAlpha(equation_, compound.acentricFactor));
    }
}

std::string_view CubicModel::name() const {
    return equation_ == CubicEquation::pengRobinson ? "peng-robinson" : "srk";
}

CubicModel::Mixing CubicModel::mix(double temperature, std::span<const double> x, bool withSlope) const {
    const std::size_t n = size();
    Mixing m;
    m.ai.resize(n);
    m.daiDT.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double tc = compounds()[i].criticalTemperature;
        const double root = 1.0 + m_[i] * (1.0 - std::sqrt(temperature / tc));
        m.ai[i] = aCritical_[i] * root * root;
        m.daiDT[i] = -aCritical_[i] * m_[i] * root / std::sqrt(temperature * tc);
        m.b += x[i] * b_[i];
    }
    m.aTerms.assign(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            const double sqrtProduct = std::sqrt(m.ai[i] * m.ai[j]);
            const double aij = sqrtProduct * (1.0 - kij_[i * n + j]);
            m.aTerms[i] += x[j] * aij;
            if (withSlope && sqrtProduct > 0.0) {
                const double slope = (m.daiDT[i] * m.ai[j] + m.ai[i] * m.daiDT[j]) / (2.0 * sqrtProduct);
                m.dadT += x[i] * x[j] * slope * (1.0 - kij_[i * n + j]);
            }
        }
        m.a += x[i] * m.aTerms[i];
    }
    return m;
}

double CubicModel::root(const Mixing& m, Phase phase, double temperature, double pressure) const {
    const EquationConstants c = constantsOf(equation_);
    const double rt = kGasConstant * temperature;
    const double A = m.a * pressure / (rt * rt);
    const double B = m.b * pressure / rt;
    const double u = c.d1 + c.d2;
    const double w = c.d1 * c.d2;
    const std::vector<double> roots = realCubicRoots(-(1.0 + B - u * B), A + w * B * B - u * B - u * B * B,
                                                     -(A * B + w * B * B + w * B * B * B));
    std::vector<double> physical;
    for (double z : roots) {
        if (z > B) physical.push_back(z);
    }
    if (physical.empty()) return std::nan("");
    return phase == Phase::liquid ? physical.front() : physical.back();
}

double CubicModel::compressibility(Phase phase, double temperature, double pressure,
                                   std::span<const double> x) const {
    return root(mix(temperature, x, false), phase, temperature, pressure);
}

std::vector<double> CubicModel::lnFugacityCoefficients(Phase phase, double temperature, double pressure,
                                                       std::span<const double> x) const {
    const EquationConstants c = constantsOf(equation_);
    const Mixing m = mix(temperature, x, false);
    const double z = root(m, phase, temperature, pressure);
    const double rt = kGasConstant * temperature;
    const double A = m.a * pressure / (rt * rt);
    const double B = m.b * pressure / rt;
    const double lnRatio = std::log((z + c.d1 * B) / (z + c.d2 * B));
    const double lnFree = std::log(z - B);
    std::vector<double> lnPhi(size());
    for (std::size_t i = 0; i < size(); ++i) {
        const double bRatio = b_[i] / m.b;
        lnPhi[i] = bRatio * (z - 1.0) - lnFree -
                   A / (B * (c.d1 - c.d2)) * (2.0 * m.aTerms[i] / m.a - bRatio) * lnRatio;
    }
    return lnPhi;
}

double CubicModel::departureEnthalpy(Phase phase, double temperature, double pressure,
                                     std::span<const double> x) const {
    const EquationConstants c = constantsOf(equation_);
    const Mixing m = mix(temperature, x, true);
    const double z = root(m, phase, temperature, pressure);
    const double rt = kGasConstant * temperature;
    const double B = m.b * pressure / rt;
    return rt * (z - 1.0) + (temperature * m.dadT - m.a) / (m.b * (c.d1 - c.d2)) *
                                std::log((z + c.d1 * B) / (z + c.d2 * B));
}

double CubicModel::enthalpy(Phase phase, double temperature, double pressure, std::span<const double> x) const {
    double ideal = 0.0;
    for (std::size_t i = 0; i < size(); ++i) ideal += x[i] * idealGasEnthalpy(compounds()[i], temperature);
    return ideal + departureEnthalpy(phase, temperature, pressure, x);
}

double CubicModel::entropy(Phase phase, double temperature, double pressure, std::span<const double> x) const {
    const EquationConstants c = constantsOf(equation_);
    const Mixing m = mix(temperature, x, true);
    const double z = root(m, phase, temperature, pressure);
    const double B = m.b * pressure / (kGasConstant * temperature);
    double entropy = kGasConstant * std::log(z - B) +
                     m.dadT / (m.b * (c.d1 - c.d2)) * std::log((z + c.d1 * B) / (z + c.d2 * B));
    for (std::size_t i = 0; i < size(); ++i) {
        if (x[i] <= 0.0) continue;
        entropy += x[i] * (idealGasEntropy(compounds()[i], temperature) -
                           kGasConstant * std::log(x[i] * pressure / kReferencePressure));
    }
    return entropy;
}

double CubicModel::heatCapacity(Phase phase, double temperature, double pressure, std::span<const double> x) const {
    double ideal = 0.0;
    for (std::size_t i = 0; i < size(); ++i) ideal += x[i] * idealGasHeatCapacity(compounds()[i], temperature);
    const double step = 1e-4 * temperature;
    return ideal + (departureEnthalpy(phase, temperature + step, pressure, x) -
                    departureEnthalpy(phase, temperature - step, pressure, x)) /
                       (2.0 * step);
}

double CubicModel::molarVolume(Phase phase, double temperature, double pressure, std::span<const double> x) const {
    return compressibility(phase, temperature, pressure, x) * kGasConstant * temperature / pressure;
}

std::vector<double> CubicModel::initialLnKValues(double temperature, double pressure) const {
    std::vector<double> lnK;
    for (const Compound& compound : compounds()) {
        lnK.push_back(std::log(compound.criticalPressure / pressure) +
                      5.373 * (1.0 + compound.acentricFactor) * (1.0 - compound.criticalTemperature / temperature));
    }
    return lnK;
}

double CubicModel::phaseIdentificationParameter(Phase phase, double temperature, double pressure,
                                               std::span<const double> x) const {
    // Pi = v [ (d2P/dT dv) / (dP/dT)_v - (d2P/dv2)_T / (dP/dv)_T ] of the
    // equation at the root, with D = (v + d1 b)(v + d2 b) and D' = dD/dv.
    const EquationConstants c = constantsOf(equation_);
    const Mixing m = mix(temperature, x, true);
    const double rt = kGasConstant * temperature;
    const double v = root(m, phase, temperature, pressure) * rt / pressure;
    const double free = v - m.b;
    const double d = (v + c.d1 * m.b) * (v + c.d2 * m.b);
    const double dPrime = 2.0 * v + (c.d1 + c.d2) * m.b;
    const double dPdT = kGasConstant / free - m.dadT / d;
    const double d2PdTdv = -kGasConstant / (free * free) + m.dadT * dPrime / (d * d);
    const double dPdv = -rt / (free * free) + m.a * dPrime / (d * d);
    const double d2Pdv2 = 2.0 * rt / (free * free * free) + m.a * (2.0 * d - 2.0 * dPrime * dPrime) / (d * d * d);
    return v * (d2PdTdv / dPdT - d2Pdv2 / dPdv);
}

std::optional<Phase> CubicModel::rootKind(Phase root, double temperature, double pressure,
                                          std::span<const double> x) const {
    return phaseIdentificationParameter(root, temperature, pressure, x) > 1.0 ? Phase::liquid : Phase::vapour;
}

std::optional<Phase> CubicModel::singlePhaseKind(double temperature, double pressure,
                                                 std::span<const double> x) const {
    const Mixing m = mix(temperature, x, false);
    const double zLiquid = root(m, Phase::liquid, temperature, pressure);
    const double zVapour = root(m, Phase::vapour, temperature, pressure);
    if (zLiquid == zVapour) {
        // One root: liquid where the phase identification parameter exceeds
        // one (the ideal gas has exactly one).
        return rootKind(Phase::vapour, temperature, pressure, x);
    }
    // Two roots: the one of lower Gibbs energy, sum x_i ln phi_i.
    const auto gibbs = [&](Phase phase) {
        const std::vector<double> lnPhi = lnFugacityCoefficients(phase, temperature, pressure, x);
        double g = 0.0;
        for (std::size_t i = 0; i < size(); ++i) g += x[i] * lnPhi[i];
        return g;
    };
    return gibbs(Phase::liquid) <= gibbs(Phase::vapour) ? Phase::liquid : Phase::vapour;
}

}  // namespace vantorel::model
