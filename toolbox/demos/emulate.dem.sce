// The flash drum's unit operation answering this Scilab (vantorelEmulate):
// its host started for a folder of Scilab's temporary directory, a few
// calls made at the prompt's level, then the host ended and its summary shown.
function vantorel_emulate_demo_()
    if getos() == "Windows" then
        mprintf("vantorelEmulate starts its host on Linux; on Windows start vantorel-host.exe emulate in a console.\n");
        return
    end
    unit = get_absolute_file_path("emulate.dem.sce") + "flash_drum" + filesep() + "unit.json";
    here = pwd();
    folder = TMPDIR + filesep() + "vantorel-emulate-demo";
    mkdir(folder);
    cd(folder);
    vantorelEmulate(unit);
    vantorelInit(2, ["Vapor" "Liquid"]);
    T = getFeedProp(1, "temperature");
    z = getFeedProp(1, "fraction");
    [phases, amounts] = getEquilibrium(z, "temperature", T, "pressure", getFeedProp(1, "pressure"));
    mprintf("At %g K the feed splits into %s: %s\n", T, strcat(phases, " and "), strcat(string(amounts), " and "));
    logMessage(msprintf("vapour fraction %.4f, asked from the prompt", amounts(1)));
    vantorelEmulate();
    cd(here);
endfunction

vantorel_emulate_demo_();
clear vantorel_emulate_demo_;
