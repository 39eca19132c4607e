// A first unit operation script: it declares its compounds and phases, asks
// the unit operation host about the unit, and writes to the host's log.
vantorelInit(2, ["vapour" "liquid"]);

name = getUnitOperationName();
feeds = getNumberOfFeeds();
products = getNumberOfProducts();
mprintf("Unit operation ""%s"": %d feed(s), %d product(s)\n", name, feeds, products);

logMessage(msprintf("%s: script started with %d feed(s)", name, feeds));
