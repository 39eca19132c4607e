// Flash drum: the feed is flashed at its own temperature and pressure; the
// vapour leaves as product 1, the liquid as product 2.
vantorelInit(2, ["Vapor" "Liquid"]);

T = getFeedProp(1, "temperature");
P = getFeedProp(1, "pressure");
F = getFeedProp(1, "totalFlow");
z = getFeedProp(1, "fraction");

[phases, amounts, x] = getEquilibrium(z, "temperature", T, "pressure", P);

// A phase that is not present leaves with no flow and the feed's composition.
V = 0; y = z; L = 0; xl = z;
for p = 1:size(phases, "*")
    if phases(p) == "Vapor" then
        V = amounts(p) * F; y = x(p, :);
    elseif phases(p) == "Liquid" then
        L = amounts(p) * F; xl = x(p, :);
    end
end

setProduct(1, V, y, "temperature", T, "pressure", P);
setProduct(2, L, xl, "temperature", T, "pressure", P);
setParameter("VaporFraction", V / F);
logMessage(msprintf("%s: %.4f of the feed leaves as vapour", getUnitOperationName(), V / F));
