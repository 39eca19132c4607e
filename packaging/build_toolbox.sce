// Builds the parts of a staged toolbox that Scilab's own tools make: the
// library of its Scilab functions (macros/), the loader.sce and unloader.sce that run etc/vantorel.start and
// etc/vantorel.quit, and the help chapter (jar/) from help/en_US. Needs the
// full Scilab with its Java help tools: scilab-adv-cli (under xvfb-run when
// there is no display). The toolbox's folder is the argument after -args.
function vantorel_build_toolbox_(root)
    tbx_build_macros("vantorel", root + "/macros");
    tbx_build_loader(root);
    tbx_build_help("Vantorel gateway", root + "/help/en_US");
endfunction

try
    args = sciargs();
    root = args(find(args == "-args") + 1);
    if ~isdir(root + "/etc") then
        error(msprintf("build_toolbox: %s is not a staged toolbox folder", root));
    end
    vantorel_build_toolbox_(root);
catch
    mprintf("%s\n", lasterror());
    exit(1);
end
exit(0);
