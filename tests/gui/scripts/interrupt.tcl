# For interrupt.sh: an express run that only a signal ends (the ini file sets no time limit), then
# finish asked for as the example's headless start-up commands ask for it. The states say what
# happened; the program itself ends because of the signal.
set ridud::batch 1
puts "running"
flush stdout
zrx_run express
puts "after the run: [zrx_getsimulationstate]"
zrx_finish_simulation
puts "after finish: [zrx_getsimulationstate]"
flush stdout
