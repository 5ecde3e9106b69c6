# For interrupt.sh: the GUI waits for its user with a network set up.
puts "idle"
flush stdout
