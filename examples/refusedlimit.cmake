# Runs a copy of PROGRAM in WORKDIR, next to the NED files in NEDDIR and to a copy of INI whose
# sim-time-limit is each refused value in turn; fails unless every run ends with status 1 and the
# error naming the file, the line, the key and the value, before the network is set up.
foreach(var PROGRAM NEDDIR INI WORKDIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} not given")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
# The program reads the files next to itself.
file(COPY ${PROGRAM} ${NEDDIR}/ppmodel.ned ${NEDDIR}/ppnet.ned DESTINATION ${WORKDIR})
get_filename_component(name ${PROGRAM} NAME)

# Each line of the text after a newline, the first one too.
file(READ ${INI} ini)
set(ini "\n${ini}")
string(REGEX MATCH "\nsim-time-limit = [^\n]*" entry "${ini}")
if(NOT entry)
  message(FATAL_ERROR "no sim-time-limit in ${INI}")
endif()
string(FIND "${ini}" "${entry}" at)
math(EXPR at "${at} + 1")
string(SUBSTRING "${ini}" 0 ${at} upto)
string(REGEX MATCHALL "\n" newlines "${upto}")
list(LENGTH newlines line)

set(failures "")
foreach(value -5s -1s -5 -1m inf nan 1.0000000000000002e300)
  string(REPLACE "${entry}" "\nsim-time-limit = ${value}" changed "${ini}")
  string(SUBSTRING "${changed}" 1 -1 changed)
  file(WRITE ${WORKDIR}/ppnet.ini "${changed}")
  # A limit taken as given runs for ever (inf, nan) or prints a run: kept short either way.
  execute_process(COMMAND ${WORKDIR}/${name} OUTPUT_FILE ${WORKDIR}/out.txt RESULT_VARIABLE status TIMEOUT 30)
  file(READ ${WORKDIR}/out.txt out LIMIT 4096)
  set(expected "\n<!> Error: Invalid time in `${WORKDIR}/ppnet.ini' line ${line}: sim-time-limit=${value} "
               "(a limit or delay is a time from 0s to 1e+300s).\n\n")
  string(CONCAT expected ${expected})
  if(NOT status EQUAL 1 OR NOT out STREQUAL expected)
    string(APPEND failures "sim-time-limit = ${value}: status ${status} (expected 1), output:\n${out}\nexpected:\n${expected}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
