// Adiabatic mixer: the feeds are mixed at the lowest feed pressure with no
// heat added; the outlet state follows from its enthalpy. A report gives the
// balance.
vantorelInit(2, ["Vapor" "Liquid"]);

n = double(getNumberOfFeeds());
F = 0; flows = zeros(1, 2); H = 0; P = %inf;
for k = 1:n
    Fk = getFeedProp(k, "totalFlow");
    F = F + Fk;
    flows = flows + getFeedProp(k, "flow");
    H = H + Fk * getFeedProp(k, "enthalpy");
    P = min(P, getFeedProp(k, "pressure"));
end
z = flows / F;
h = H / F;

T = getEquilibriumProperty("temperature", z, "pressure", P, "enthalpy", h);
setProduct(1, F, z, "pressure", P, "enthalpy", h);

names = getCompoundConstant("casRegistryNumber");
lines = [msprintf("outlet: %.3f mol/s at %.2f K and %.0f Pa", F, T, P)];
for c = 1:2
    lines($ + 1) = msprintf("  %-10s %.5f (CAS %s)", "x" + string(c), z(c), names(c));
end
lines($ + 1) = msprintf("enthalpy in = out: %.2f W", H);
setReport("Mixer balance", lines);
