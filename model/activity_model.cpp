#include "model/activity_model.h"

#include <cmath>

#include "model/constants.h"

namespace vantorel::model {

namespace {

// The step of the central differences in temperature, relative.
constexpr double kEnthalpyStep = 1e-4;
constexpr double kHeatCapacityStep = 1e-3;

}  // namespace

ActivityModel::ActivityModel(std::vector<Compound> compounds, ActivityEquation equation,
                             const std::vector<ActivityParameters>& pairs)
    : PropertyModel(compounds), equation_(equation), ideal_(std::move(compounds)) {
    const std::size_t n = size();
    a_.assign(n * n, 0.0);
    b_.assign(n * n, 0.0);
    alpha_.assign(n * n, 0.0);
    if (pairs.size() != n * n) return;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            const ActivityParameters& p = pairs[i * n + j];
            a_[i * n + j] = p.aij;
            a_[j * n + i] = p.aji;
            b_[i * n + j] = p.bij;
            b_[j * n + i] = p.bji;
            alpha_[i * n + j] = alpha_[j * n + i] = p.alpha;
        }
    }
}

ActivityModel::ActivityModel(std::vector<Compound> compounds, Unifac unifac)
    : PropertyModel(compounds), equation_(ActivityEquation::unifac), ideal_(std::move(compounds)),
      unifac_(std::move(unifac)) {}

std::string_view ActivityModel::name() const {
    switch (equation_) {
    case ActivityEquation::nrtl: return "nrtl";
    case ActivityEquation::wilson: return "wilson";
    case ActivityEquation::unifac: return "unifac";
    }
    return "";
}

std::vector<double> ActivityModel::lnActivityCoefficients(double temperature, std::span<const double> x) const {
    const std::size_t n = size();
    if (equation_ == ActivityEquation::unifac) return unifac_->lnActivityCoefficients(temperature, x);
    std::vector<double> lnGamma(n, 0.0);
    if (equation_ == ActivityEquation::nrtl) {
        std::vector<double> tau(n * n), g(n * n), sumG(n, 0.0), sumTauG(n, 0.0);
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < n; ++j) {
                const double t = i == j ? 0.0 : a_[i * n + j] + b_[i * n + j] / temperature;
                tau[i * n + j] = t;
                g[i * n + j] = std::exp(-alpha_[i * n + j] * t);
            }
        }
        for (std::size_t j = 0; j < n; ++j) {
            for (std::size_t k = 0; k < n; ++k) {
                sumG[j] += x[k] * g[k * n + j];
                sumTauG[j] += x[k] * tau[k * n + j] * g[k * n + j];
            }
        }
        for (std::size_t i = 0; i < n; ++i) {
            double value = sumTauG[i] / sumG[i];
            for (std::size_t j = 0; j < n; ++j) {
                value += x[j] * g[i * n + j] / sumG[j] * (tau[i * n + j] - sumTauG[j] / sumG[j]);
            }
            lnGamma[i] = value;
        }
        return lnGamma;
    }
    std::vector<double> lambda(n * n), sumLambda(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            lambda[i * n + j] = i == j ? 1.0 : std::exp(a_[i * n + j] + b_[i * n + j] / temperature);
            sumLambda[i] += x[j] * lambda[i * n + j];
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        double value = 1.0 - std::log(sumLambda[i]);
        for (std::size_t k = 0; k < n; ++k) value -= x[k] * lambda[k * n + i] / sumLambda[k];
        lnGamma[i] = value;
    }
    return lnGamma;
}

double ActivityModel::excessGibbs(double temperature, std::span<const double> x) const {
    const std::vector<double> lnGamma = lnActivityCoefficients(temperature, x);
    double g = 0.0;
    for (std::size_t i = 0; i < size(); ++i) g += x[i] * lnGamma[i];
    return kGasConstant * temperature * g;
}

double ActivityModel::excessEnthalpy(double temperature, std::span<const double> x) const {
    // H^E = -T^2 d(G^E / T)/dT.
    const double step = kEnthalpyStep * temperature;
    const double above = excessGibbs(temperature + step, x) / (temperature + step);
    const double below = excessGibbs(temperature - step, x) / (temperature - step);
    return -temperature * temperature * (above - below) / (2.0 * step);
}

std::vector<double> ActivityModel::lnFugacityCoefficients(Phase phase, double temperature, double pressure,
                                                          std::span<const double> x) const {
    std::vector<double> lnPhi = ideal_.lnFugacityCoefficients(phase, temperature, pressure, x);
    if (phase == Phase::vapour) return lnPhi;
    const std::vector<double> lnGamma = lnActivityCoefficients(temperature, x);
    for (std::size_t i = 0; i < size(); ++i) lnPhi[i] += lnGamma[i];
    return lnPhi;
}

double ActivityModel::enthalpy(Phase phase, double temperature, double pressure, std::span<const double> x) const {
    const double ideal = ideal_.enthalpy(phase, temperature, pressure, x);
    return phase == Phase::vapour ? ideal : ideal + excessEnthalpy(temperature, x);
}

double ActivityModel::entropy(Phase phase, double temperature, double pressure, std::span<const double> x) const {
    const double ideal = ideal_.entropy(phase, temperature, pressure, x);
    if (phase == Phase::vapour) return ideal;
    return ideal + (excessEnthalpy(temperature, x) - excessGibbs(temperature, x)) / temperature;
}

double ActivityModel::heatCapacity(Phase phase, double temperature, double pressure,
                                   std::span<const double> x) const {
    const double ideal = ideal_.heatCapacity(phase, temperature, pressure, x);
    if (phase == Phase::vapour) return ideal;
    const double step = kHeatCapacityStep * temperature;
    return ideal + (excessEnthalpy(temperature + step, x) - excessEnthalpy(temperature - step, x)) / (2.0 * step);
}

double ActivityModel::molarVolume(Phase phase, double temperature, double pressure,
                                  std::span<const double> x) const {
    return ideal_.molarVolume(phase, temperature, pressure, x);
}

std::vector<double> ActivityModel::initialLnKValues(double temperature, double pressure) const {
    return ideal_.initialLnKValues(temperature, pressure);
}

}  // namespace vantorel::model
