// The toolbox's demos: the three example unit operations, and the flash
// drum's answering this Scilab (vantorelEmulate).
function subdemolist = vantorel_demos_()
    demopath = get_absolute_file_path("vantorel.dem.gateway.sce");
    subdemolist = ["Flash drum", "flash_drum.dem.sce"
                   "Heater", "heater.dem.sce"
                   "Mixer", "mixer.dem.sce"
                   "Flash drum in this Scilab (vantorelEmulate)", "emulate.dem.sce"];
    subdemolist(:, 2) = demopath + subdemolist(:, 2);
endfunction

subdemolist = vantorel_demos_();
clear vantorel_demos_;
