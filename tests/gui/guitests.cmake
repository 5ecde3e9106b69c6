# The GUI's tests under a virtual X server: each runs the zorvane executable in a fresh folder
# with the point-to-point example, and start-up commands that drive the GUI and check it through
# Tcl. Screenshots go to <build>/artefacts. Included from gui/CMakeLists.txt.
enable_testing()

add_library(zrx_guitestlib SHARED ${PROJECT_SOURCE_DIR}/tests/gui/guilib/guitestlib.cc)
zrx_include_subsystems(zrx_guitestlib zrx_guitestlib environment kernel platform stats ned model)
target_compile_options(zrx_guitestlib PRIVATE ${ZRX_WARNINGS})
set_target_properties(zrx_guitestlib PROPERTIES PREFIX "" SUFFIX ".so")

set(gui_test_dir ${PROJECT_SOURCE_DIR}/tests/gui)
set(gui_artefacts ${PROJECT_BINARY_DIR}/artefacts)
# Leak reports from inside the X, font and Tcl/Tk libraries are theirs, not ours.
set(gui_test_env "LSAN_OPTIONS=suppressions=${gui_test_dir}/lsan.supp:print_suppressions=0")

# zrx_gui_test(<name> <start-up commands file> [zorvane's arguments...] [RUNNER <rungui.sh options...>])
# One GUI test at a time: each starts an X server of its own (rungui.sh), and the window manager
# tests measure what is on the screen.
function(zrx_gui_test name script)
  cmake_parse_arguments(PARSE_ARGV 2 gui "" "" RUNNER)
  add_test(NAME gui.${name}
           COMMAND ${gui_test_dir}/rungui.sh ${gui_RUNNER} $<TARGET_FILE:zorvane> ${PROJECT_SOURCE_DIR}/examples
                   ${CMAKE_CURRENT_BINARY_DIR}/guitests/${name} ${gui_artefacts} ${gui_test_dir}/scripts/${script}
                   ${gui_UNPARSED_ARGUMENTS})
  set_tests_properties(gui.${name} PROPERTIES TIMEOUT 300 ENVIRONMENT "${gui_test_env}" RESOURCE_LOCK xvfb)
endfunction()

zrx_gui_test(runs runs.tcl -f ppnet.ini -u Ridud)
zrx_gui_test(finish finish.tcl -f ppnet.ini)
zrx_gui_test(close close.tcl -f ppnet.ini)
zrx_gui_test(inspectors inspectors.tcl -f ppnet.ini)
zrx_gui_test(modwindow modwindow.tcl -f ppnet.ini)
# A value written back in one inspector shows at once in the others.
zrx_gui_test(writeback writeback.tcl -f ppnet.ini)
# Every tool bar button of every kind of inspector window, in every state.
zrx_gui_test(windowcontrols windowcontrols.tcl -f ppnet.ini)
zrx_gui_test(tricky tricky.tcl -f tricky.ini -l $<TARGET_FILE_DIR:zrx_guitestlib>/zrx_guitestlib)
zrx_gui_test(fields fields.tcl -f tricky.ini -l $<TARGET_FILE_DIR:zrx_guitestlib>/zrx_guitestlib)
# Every menu entry, toolbar button, shortcut and tree opening in every state, from no network
# to a run ended by an error (the library's error network).
zrx_gui_test(controls controls.tcl -f controls.ini -l $<TARGET_FILE_DIR:zrx_guitestlib>/zrx_guitestlib)
# Commands run from inside the program's dialogs, among them those that would delete the network.
zrx_gui_test(dialogs dialogs.tcl -f dialogs.ini)
# The box that says how a run, a step or a set-up ended opens over the windows showing that end.
zrx_gui_test(runend runend.tcl -f runend.ini -l $<TARGET_FILE_DIR:zrx_guitestlib>/zrx_guitestlib)
zrx_gui_test(statwindows statwindows.tcl -f statwindows.ini -l $<TARGET_FILE_DIR:zrx_guitestlib>/zrx_guitestlib)
# NED files and libraries loaded from the File menu; the library is loaded there, not at start.
zrx_gui_test(loading loading.tcl -f ppnet.ini)
set_property(TEST gui.loading APPEND PROPERTY ENVIRONMENT "ZRX_GUITESTLIB=$<TARGET_FILE:zrx_guitestlib>")

# Without a display the GUI cannot start, and says why; the help needs none.
add_test(NAME gui.nodisplay COMMAND ${gui_test_dir}/nodisplay.sh $<TARGET_FILE:zorvane> ${PROJECT_SOURCE_DIR}/examples
                                    ${CMAKE_CURRENT_BINARY_DIR}/guitests/nodisplay)
set_tests_properties(gui.nodisplay PROPERTIES ENVIRONMENT "${gui_test_env}")

# The README's headless run of the example gives the result files of the headless interface
# (built by the environment's tests into their folder).
add_test(NAME gui.sameresults
         COMMAND ${gui_test_dir}/sameresults.sh $<TARGET_FILE:zorvane> ${PROJECT_BINARY_DIR}/tests/environment/libzrx_headless
                 ${PROJECT_SOURCE_DIR}/examples ${CMAKE_CURRENT_BINARY_DIR}/guitests/sameresults)
set_tests_properties(gui.sameresults PROPERTIES TIMEOUT 300 ENVIRONMENT "${gui_test_env}" RESOURCE_LOCK xvfb)

# Models of one's own, the README's "Your own model" section's NED and ini text, run as it says,
# with and without a display, in a folder outside the tree.
add_test(NAME gui.ownmodel COMMAND ${gui_test_dir}/ownmodel.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}
                                   ${CMAKE_CURRENT_BINARY_DIR}/guitests/ownmodel ${gui_artefacts})
set_tests_properties(gui.ownmodel PROPERTIES TIMEOUT 600 ENVIRONMENT "${gui_test_env}" RESOURCE_LOCK xvfb)

# SIGINT and SIGTERM during an express run, one and two at once, and while idle.
add_test(NAME gui.interrupt COMMAND ${gui_test_dir}/interrupt.sh $<TARGET_FILE:zorvane> ${PROJECT_SOURCE_DIR}/examples
                                    ${CMAKE_CURRENT_BINARY_DIR}/guitests/interrupt)
set_tests_properties(gui.interrupt PROPERTIES TIMEOUT 300 ENVIRONMENT "${gui_test_env}" RESOURCE_LOCK xvfb)

# scripts/run.sh on models whose set-up fails or whose run ends in an error, with and without a
# display: a failure status, the reason once, no empty heading; and a run that writes nothing.
add_test(NAME gui.runfailures COMMAND ${gui_test_dir}/runfailures.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}
                                      ${CMAKE_CURRENT_BINARY_DIR}/guitests/runfailures)
set_tests_properties(gui.runfailures PROPERTIES TIMEOUT 600 ENVIRONMENT "${gui_test_env}" RESOURCE_LOCK xvfb)

# SIGINT, SIGTERM and SIGHUP sent to scripts/run.sh without a display, mid-run: to it alone, to its
# process group, through timeout, twice, and to it and zorvane at once as a control-group kill.
add_test(NAME gui.runinterrupt COMMAND ${gui_test_dir}/runinterrupt.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}
                                       ${CMAKE_CURRENT_BINARY_DIR}/guitests/runinterrupt)
set_tests_properties(gui.runinterrupt PROPERTIES TIMEOUT 300 ENVIRONMENT "${gui_test_env}" RESOURCE_LOCK xvfb)

# The signals scripts/run.sh passes on, received by a stand-in for zorvane, with a display and
# without one.
add_test(NAME gui.runforward COMMAND ${gui_test_dir}/runforward.sh ${PROJECT_SOURCE_DIR}/scripts/run.sh
                                     ${CMAKE_CURRENT_BINARY_DIR}/guitests/runforward)
set_tests_properties(gui.runforward PROPERTIES TIMEOUT 300 ENVIRONMENT "${gui_test_env}" RESOURCE_LOCK xvfb)

# Where windows open under a window manager, as users have one: the network's window in view
# beside or over the main window, inspector windows on the screen; on a screen with room beside
# the main window, the usual one, and a small one.
foreach(screen 1920x1080 1366x768 1024x600)
  zrx_gui_test(placement.${screen} placement.tcl -f placement.ini RUNNER --wm --screen ${screen})
endforeach()

# Every kind of dialog, ours and Tk's, stays above every window of the program while the user
# clicks into the others under a window manager, also one opened from a waiting dialog.
# On the example and on a model of one's own that the spring embedder lays out.
zrx_gui_test(dialogstack dialogstack.tcl -f dialogstack.ini RUNNER --wm --screen 1366x768)
zrx_gui_test(dialogstack.laidout dialogstack.tcl -f dialogstack.ini -r 1 RUNNER --wm --screen 1366x768)

# Message names and bubbles on the network window overprint nothing, in two close chains of
# modules, in the example, beside squeezed sources and on networks laid out by the spring embedder.
zrx_gui_test(labels labels.tcl -f labels.ini)

# Display-string texts in letters with diacritics and symbols, beside escaped separators: as the
# network window draws them and the module and gate inspectors show and write them back.
zrx_gui_test(dispstrtext dispstrtext.tcl -f dispstrtext.ini -l $<TARGET_FILE_DIR:zrx_guitestlib>/zrx_guitestlib)
# The same texts as users meet them: under a window manager on a laptop-sized screen, on a model
# the spring embedder lays out, in every state, with inspectors over the main window and a dialog.
zrx_gui_test(dispstrwm dispstrwm.tcl -f dispstrtext.ini -r 1 -l $<TARGET_FILE_DIR:zrx_guitestlib>/zrx_guitestlib
             RUNNER --wm --screen 1366x768)

# Snapshots made from the menu and the tool bar in every state, until the file reaches a file-size
# limit, on the same model under a window manager on a laptop-sized screen.
zrx_gui_test(snapshotwm snapshotwm.tcl -f dispstrtext.ini -r 1 -l $<TARGET_FILE_DIR:zrx_guitestlib>/zrx_guitestlib
             RUNNER --wm --screen 1366x768 --fsize 2048)

# The main window's keyboard shortcuts pressed in every kind of window (in fields and elsewhere,
# also with Caps Lock), in a modal dialog, and at start-up; without and with a window manager.
zrx_gui_test(shortcuts shortcuts.tcl -f shortcuts.ini)
zrx_gui_test(shortcuts.wm shortcuts.tcl -f shortcuts.ini RUNNER --wm)

# With nobody at the display (ZORVANE_BATCH=1, as scripts/run.sh sets it without one) every kind of
# dialog of the program, its script and Tk answers at once and says what it asked.
zrx_gui_test(batchdialogs batchdialogs.tcl -f dialogs.ini)
set_property(TEST gui.batchdialogs APPEND PROPERTY ENVIRONMENT "ZORVANE_BATCH=1")

# scripts/run.sh without a display on a network of 2,002 submodules ends by itself.
add_test(NAME gui.runlargemodel COMMAND ${gui_test_dir}/runlargemodel.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}
                                        ${CMAKE_CURRENT_BINARY_DIR}/guitests/runlargemodel ${gui_artefacts})
set_tests_properties(gui.runlargemodel PROPERTIES TIMEOUT 300 ENVIRONMENT "${gui_test_env}" RESOURCE_LOCK xvfb)

# With a display, a signal sent to scripts/run.sh alone, through timeout or to its process group
# while a dialog waits for an answer.
add_test(NAME gui.rundialoginterrupt
         COMMAND ${gui_test_dir}/rundialoginterrupt.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}
                 ${CMAKE_CURRENT_BINARY_DIR}/guitests/rundialoginterrupt)
set_tests_properties(gui.rundialoginterrupt PROPERTIES TIMEOUT 300 ENVIRONMENT "${gui_test_env}" RESOURCE_LOCK xvfb)

# scripts/run.sh without a display where its output cannot be written: standard output closed by
# its reader, a folder in place of the screenshot, the run folder on a full file system.
add_test(NAME gui.runheadless COMMAND ${gui_test_dir}/runheadless.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}
                                      ${CMAKE_CURRENT_BINARY_DIR}/guitests/runheadless)
set_tests_properties(gui.runheadless PROPERTIES TIMEOUT 300 ENVIRONMENT "${gui_test_env}" RESOURCE_LOCK xvfb)
