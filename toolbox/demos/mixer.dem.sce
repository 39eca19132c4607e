// The mixer example: its script, run against its modelled unit operation.
vantorel_demos_ = get_absolute_file_path("mixer.dem.sce");
exec(vantorel_demos_ + "vantorel_run_example.sci", -1);
vantorel_run_example(vantorel_demos_, "mixer");
clear vantorel_run_example vantorel_demos_;
