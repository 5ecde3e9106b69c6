# Object references, queries and an explicit finish in the middle of a run.
source [file join [file dirname [info script]] guitest.tcl]

run_tests {
    set sys [zrx_object_systemmodule]
    set source [zrx_modulebypath ppnet.source]
    check "system module name" ppnet [zrx_getobjectfullname $sys]
    check "system module base class" cCompoundModule [zrx_getobjectbaseclass $sys]
    check "system module id" 1 [zrx_getobjectid $sys]
    check "children" [llength [zrx_getchildobjects $sys]] [zrx_getnumchildobjects $sys]
    check_true "submodules among the children" {[lsearch -exact [zrx_getchildobjects $sys] $source] >= 0}
    check "has children" 1 [zrx_haschildobjects $sys]
    check "module by path" ppnet.source [zrx_getobjectfullpath $source]
    check "simple module base class" cSimpleModule [zrx_getobjectbaseclass $source]
    check "module parameter" 0.125 [zrx_getmodulepar $source sendIaTime]
    check "no such parameter" 1 [catch {zrx_getmodulepar $source nothing}]
    zrx_setmodulepar $source sendIaTime 0.25
    check "parameter set" 0.25 [zrx_getmodulepar $source sendIaTime]
    check "no such module" ptr0 [zrx_modulebypath ppnet.nothing]
    check "null reference" "1null or malformed pointer" [catch {zrx_getobjectfullname ptr0} msg][set msg]
    check "forged reference" "1null or malformed pointer" [catch {zrx_getobjectfullname ptr0x1234} msg][set msg]
    check "ini sections" {General Parameters} [zrx_getinisectionnames]
    check "ini entry" ppnet [zrx_getinientryasstring General network]
    check "run number" 0 [zrx_getrunnumber]
    check "bad file kind" 1 [catch {zrx_getfilename nothing}]
    check "wrong argcount" "1wrong argcount" [catch {zrx_onestep extra} msg][set msg]
    check "wrong mode" "1wrong mode argument, should be slow, normal, fast or express" [catch {zrx_run crawl} msg][set msg]

    zrx_run normal 0 5
    set fes [zrx_fesmsgs 10]
    check "scheduled messages" [string range [labeltext .statusbar2.feslength] 16 end] [llength $fes]
    set range [zrx_sortfesandgetrange]
    check_true "event range" {[lindex $range 0] > 0 && [lindex $range 1] >= [lindex $range 0]}
    set d [zrx_msgarrtimefromnow [lindex [zrx_fesmsgs 1] 0]]
    check_true "first message within the range" {$d >= 0 && $d <= [lindex $range 0]}

    set ::messages {}
    zrx_rebuild
    check "no message on rebuilding" {} $::messages
    check_true "the rebuilt network's window is open" {[winfo exists .[zrx_object_systemmodule]-2]}
    check "rebuilt state" SIM_NEW [state]

    zrx_run fast 0 15
    zrx_finish_simulation
    check "finished" SIM_FINISHCALLED [state]
    check_true "vectors written" {[file size zorvane.vec] > 0}

    # An unknown network leaves the current one in place.
    set ::messages {}
    zrx_newnetwork nosuchnet
    check "unknown network" {{Network 'nosuchnet' not found.}} $::messages
    check "state kept" SIM_FINISHCALLED [state]
}
