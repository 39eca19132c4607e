// The heater example: its script, run against its modelled unit operation.
vantorel_demos_ = get_absolute_file_path("heater.dem.sce");
exec(vantorel_demos_ + "vantorel_run_example.sci", -1);
vantorel_run_example(vantorel_demos_, "heater");
clear vantorel_run_example vantorel_demos_;
