// Runs one example of the demos folder (demos: its path, ending in a
// separator): its script against its modelled unit operation, through the
// toolbox's vantorel-host where the toolbox has one (the Linux build), and
// shows what the script produced. Without that program the example runs
// where a unit operation host starts Scilab on it; the script is then opened
// in the editor. (No local variable may share a name with a function that
// unix_g calls: Scilab would find the variable first.)
function vantorel_run_example(demos, example)
    folder = demos + example + filesep();
    unit = folder + "unit.json";
    script = folder + example + ".sce";
    program = fullpath(demos + ".." + filesep() + "bin" + filesep() + "vantorel-host");
    loader = fullpath(demos + ".." + filesep() + "sci_gateway" + filesep() + "loader.sce");
    if getos() <> "Windows" & isfile(program) then
        // Each path as one shell word, whatever it holds.
        words = "''" + strsubst([program "run" unit script "--gateway" loader], "''", "''\''''") + "''";
        [output, status] = unix_g(strcat(words, " ") + " 2>&1");
        mprintf("%s\n", output);
        if status <> 0 then
            mprintf("vantorel-host ended with exit code %d\n", status);
        end
    else
        mprintf("%s runs when a unit operation host starts Scilab on it:\n  %s\n  (unit operation: %s)\n", ..
            example, script, unit);
        if getscilabmode() == "STD" then
            scinotes(script);
        end
    end
endfunction
