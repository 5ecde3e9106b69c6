# A watched vector opens in the generic inspector, whose Fields page dumps it through its
# descriptor; the struct panel's sub-commands answer for its fields.
source [file join [file dirname [info script]] guitest.tcl]

run_tests {
    zrx_setsimoption bkpts_enabled 0
    for {set i 0} {$i < 6} {incr i} {
        zrx_onestep
    }
    set sys [zrx_object_systemmodule]
    set watch [lindex [zrx_getsubobjectsfilt $sys s {std::vector*} {} 10 {}] 0]
    check_true "the watched vector is found" {$watch ne ""}
    set w [zrx_inspect $watch 0]
    check "generic inspector" ".$watch-1" $w
    check "has a descriptor" 1 [zrx_hasdescriptor $w]
    check "fields page" 2 [llength [$w.nb tabs]]
    set dump [$w.nb.fields.txt get 1.0 end]
    check_true "the dump names the class" {[string first "class std::vector<int> \{" $dump] == 0}
    check_true "the last tick is listed" {[string first "  =  6" $dump] >= 0}
    set n [zrx_inspectorcommand $w count]
    check_true "fields counted" {$n >= 1}
    set last [expr {$n - 1}]
    check "array field" "basic array" [zrx_inspectorcommand $w type $last]
    set size [zrx_inspectorcommand $w arraysize $last]
    check "four kept" 4 $size
    check "last element" 6 [zrx_inspectorcommand $w value $last 3]
    check "element out of range" {1 {error in getFieldAsString()}} \
        [list [catch {zrx_inspectorcommand $w value $last 4} m] $m]
    check "unknown sub-command" {1 {}} [list [catch {zrx_inspectorcommand $w frob 0} m] $m]

    zrx_onestep
    check_true "refreshed after a step" {[string first "  =  7" [$w.nb.fields.txt get 1.0 end]] >= 0}

    $w.nb select $w.nb.fields
    shotwin $w insp_fields.png
}
