// Pipeline letdown: natural gas at pipeline pressure is throttled through a
// valve to the outlet pressure, with no heat and no work: the enthalpy is
// kept, and the gas cools (the Joule-Thomson effect, which an ideal gas
// would not show).
vantorelInit(6, ["Vapor" "Liquid"]);

T = getFeedProp(1, "temperature");
P = getFeedProp(1, "pressure");
F = getFeedProp(1, "totalFlow");
z = getFeedProp(1, "fraction");
H = getFeedProp(1, "enthalpy");
Pout = getParameter("OutletPressure");

// Z = P v / (R T) of the gas at the inlet.
v = getSinglePhaseProperty("volume", "Vapor", T, P, z);
Z = P * v / (8.314462618 * T);

[phases, amounts, x, Tout] = getEquilibrium(z, "pressure", Pout, "enthalpy", H);

setProduct(1, F, z, "pressure", Pout, "enthalpy", H);
setParameter("OutletTemperature", Tout);
setParameter("InletCompressibility", Z);
logMessage(msprintf("%s: Z = %.4f at the inlet; %.2f K after the valve (%.2f K colder)", ..
                    getUnitOperationName(), Z, Tout, T - Tout));
