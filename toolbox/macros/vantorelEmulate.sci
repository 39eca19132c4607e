// vantorelEmulate(unitFile, option...): the toolbox's vantorel-host serves
// the current directory with the modelled unit operation of unitFile, and
// the gateway is (re)loaded so that it attaches to it. Options are those of
// vantorel-host emulate ("--set", "feeds[0].temperature=360", "--verbose",
// "--results", "results.json", ...).
// vantorelEmulate(): ends that host and shows what it printed: its log and
// error lines and the last session's summary.
//
// The host runs in a session of its own (Ctrl-C in Scilab's console does
// not reach it) and ends with this Scilab (--stop-with). It is started by
// the shell with every word quoted, so no path or option is read by the
// shell. (No local variable may share a name with a function that unix_g
// calls: Scilab would find the variable first.)
function vantorelEmulate(varargin)
    // Ends the host of an emulation, waits for it, and shows what it printed.
    function vantorel_emulate_stop_(emulation)
        if isdir("/proc/" + string(emulation.pid)) then
            unix_g("kill -TERM " + string(emulation.pid));
            for tries = 1:600
                if ~isdir("/proc/" + string(emulation.pid)) then
                    break
                end
                sleep(50);
            end
        end
        if isfile(emulation.output) then
            mprintf("%s\n", strcat(mgetl(emulation.output), ascii(10)));
            deletefile(emulation.output);
        end
    endfunction

    global vantorelEmulation_;
    if ~isempty(vantorelEmulation_) then
        vantorel_emulate_stop_(vantorelEmulation_);
        vantorelEmulation_ = [];
    elseif size(varargin) == 0 then
        mprintf("vantorelEmulate: no unit operation host was started by vantorelEmulate\n");
    end
    if size(varargin) == 0 then
        return
    end
    for k = 1:size(varargin)
        if type(varargin(k)) <> 10 | size(varargin(k), "*") <> 1 then
            error(msprintf("vantorelEmulate: argument %d must be a text", k));
        end
    end
    if getos() == "Windows" then
        error("vantorelEmulate: start vantorel-host.exe emulate UNIT.json in a console on Windows (see the toolbox''s README.txt)");
    end
    [names, macros] = libraryinfo("vantorellib");
    root = fullpath(macros + filesep() + "..") + filesep();
    program = root + "bin" + filesep() + "vantorel-host";
    if ~isfile(program) then
        error("vantorelEmulate: this toolbox has no vantorel-host (" + program + ")");
    end
    directory = pwd();
    output = TMPDIR + filesep() + "vantorel-emulate.txt";
    words = [program "emulate" varargin(1) "--dir" directory "--stop-with" string(getpid())];
    for k = 2:size(varargin)
        words($ + 1) = varargin(k);
    end
    // Each word as one shell word, whatever it holds.
    quoted = "''" + strsubst([words output], "''", "''\''''") + "''";
    started = unix_g("setsid " + strcat(quoted(1:$-1), " ") + " > " + quoted($) + " 2>&1 < /dev/null & echo $!");
    pid = strtod(started(1));
    // Ready once the ID file names it; a host that ended has said why.
    ready = %f;
    for tries = 1:600
        if ~isdir("/proc/" + string(pid)) then
            said = strcat(mgetl(output), ascii(10));
            deletefile(output);
            error("vantorelEmulate: the unit operation host did not start:" + ascii(10) + said);
        end
        if isfile(directory + filesep() + "ID") then
            id = mgetl(directory + filesep() + "ID");
            if size(id, "*") >= 2 then
                ready = strtod(tokens(id(2))(1)) == pid;
                if ready then
                    break
                end
            end
        end
        sleep(50);
    end
    vantorelEmulation_ = struct("pid", pid, "output", output);
    if ~ready then
        vantorel_emulate_stop_(vantorelEmulation_);
        vantorelEmulation_ = [];
        error("vantorelEmulate: the unit operation host did not write its ID file within 30 s");
    end
    // A gateway loaded before is attached to another host, or none.
    gateway = root + "sci_gateway" + filesep();
    if c_link("VantorelFunctions") then
        exec(gateway + "unloader.sce", -1);
    end
    exec(gateway + "loader.sce", -1);
    said = mgetl(output);
    mprintf("%s\n", said(1));
    mprintf("vantorelEmulate: host process %d; the gateway is loaded. vantorelEmulate() ends it and shows its summary.\n", pid);
endfunction
