// Ethanol still near the azeotrope: the feed is half vaporised at its own
// pressure under NRTL; close to 0.894 mole fraction ethanol (the azeotrope
// at one atmosphere) the relative volatility of ethanol to water falls
// towards 1, where distillation can go no further.
vantorelInit(2, ["Vapor" "Liquid"]);

P = getFeedProp(1, "pressure");
fraction = getParameter("VaporFraction");
F = getFeedProp(1, "totalFlow");
z = getFeedProp(1, "fraction");

[phases, amounts, x, T] = getEquilibrium(z, "pressure", P, "vaporFraction", fraction);

V = 0; y = z; L = 0; xl = z;
for p = 1:size(phases, "*")
    if phases(p) == "Vapor" then
        V = amounts(p) * F; y = x(p, :);
    elseif phases(p) == "Liquid" then
        L = amounts(p) * F; xl = x(p, :);
    end
end

// K-values of the two phases found: y / x for each compound.
K = getTwoPhaseProperty("kvalue", "Vapor", "Liquid", T, P, y, xl);
alpha = K(1) / K(2);

setProduct(1, V, y, "temperature", T, "pressure", P);
setProduct(2, L, xl, "temperature", T, "pressure", P);
setParameter("Temperature", T);
setParameter("RelativeVolatility", alpha);
logMessage(msprintf("%s: %.3f K, ethanol %.4f in the vapour, %.4f in the liquid, alpha %.4f", ..
                    getUnitOperationName(), T, y(1), xl(1), alpha));
