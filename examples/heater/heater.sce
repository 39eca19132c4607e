// Heater: the feed is brought to the outlet temperature at its own
// pressure; the duty is the enthalpy the stream gains.
vantorelInit(2, ["Vapor" "Liquid"]);

F = getFeedProp(1, "totalFlow");
z = getFeedProp(1, "fraction");
P = getFeedProp(1, "pressure");
Hin = getFeedProp(1, "enthalpy");               // J/mol
Tout = getParameter("OutletTemperature");         // K

Hout = getEquilibriumProperty("enthalpy", z, "temperature", Tout, "pressure", P);
duty = F * (Hout - Hin);                          // W

setProduct(1, F, z, "temperature", Tout, "pressure", P);
setParameter("Duty", duty);
logMessage(msprintf("duty %.1f W to bring %.2f mol/s to %.2f K", duty, F, Tout));
