// Opening the graphical window of large networks: rings and meshes of 100, 1,000 and 5,000
// submodules placed by their display strings ("ring", "matrix"), and meshes placed by the
// spring embedder, laid out and drawn by the GUI under a virtual X server. Prints, per network,
// the layout time and the drawing time (the script's drawing procedures and the screen update)
// separately. Without a display the program runs itself again under xvfb-run.
//
//   build/release/bench/bench_modwindow [repetitions]
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef ZRX_ZORVANE_EXE
#error "ZRX_ZORVANE_EXE must name the zorvane executable"
#endif

namespace {

const char* const startup = R"(
set ridud::batch 1
proc tk_messageBox {args} {return yes}
source $::env(ZRX_BENCH_DATA)/bignets.tcl
bignets_write bignets.ned {
    {ring ring100 100 "p=40,40,ring;i=block/routing"}
    {mesh mesh10x10 10 10 "p=30,30,matrix,10,40,40;b=14,14,oval"}
    {ring ring1000 1000 "p=40,40,ring;i=block/routing"}
    {mesh mesh30x30 30 30 "p=30,30,matrix,30,40,40;b=14,14,oval"}
    {ring ring5000 5000 "p=40,40,ring;i=block/routing"}
    {mesh mesh50x100 50 100 "p=30,30,matrix,100,40,40;b=14,14,oval"}
    {mesh spring10x10 10 10 "b=14,14,oval"}
    {mesh spring30x30 30 30 "b=14,14,oval"}
    {mesh spring50x100 50 100 "b=14,14,oval"}
}
zrx_loadnedfile bignets.ned
set reps $::env(ZRX_BENCH_REPS)
puts [format "%-12s %10s %12s %12s %12s" network submodules layout_ms drawing_ms total_ms]
foreach {net n} {ring100 100 mesh10x10 100 ring1000 1000 mesh30x30 900 ring5000 5000 mesh50x100 5000
                 spring10x10 100 spring30x30 900 spring50x100 5000} {
    for {set r 0} {$r < $reps} {incr r} {
        lassign [bignets_open $net] layout draw total
        puts [format "%-12s %10d %12s %12s %12s" $net $n $layout $draw $total]
        flush stdout
        foreach w [winfo children .] {
            if {[string match .ptr*-2 $w]} {catch {zrx_deleteinspector $w}; catch {destroy $w}}
        }
    }
}
zrx_exitzorvane
)";

} // namespace

int main(int argc, char** argv)
{
    if (!getenv("DISPLAY")) {
        std::vector<char*> args = {(char*)"xvfb-run", (char*)"-a", (char*)"-s", (char*)"-screen 0 1600x1200x24"};
        for (int i = 0; i < argc; i++)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("xvfb-run", args.data());
        perror("xvfb-run");
        return 1;
    }
    int reps = argc > 1 ? atoi(argv[1]) : 1;
    if (reps < 1)
        reps = 1;

    char dirTemplate[] = "/tmp/bench_modwindow.XXXXXX";
    const char* dir = mkdtemp(dirTemplate);
    if (!dir) {
        perror("mkdtemp");
        return 1;
    }
    std::string d = dir;
    std::ofstream(d + "/startup.tcl") << startup;
    std::ofstream(d + "/bench.ini") << "[General]\n";

    std::string cmd = "cd '" + d +
                      "' && ZORVANE_STARTUP_COMMANDS=startup.tcl ZRX_BENCH_DATA='" ZRX_BENCH_DATA_DIR
                      "' ZRX_BENCH_REPS=" +
                      std::to_string(reps) + " '" ZRX_ZORVANE_EXE "' -f bench.ini 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
        perror("popen");
        return 1;
    }
    char line[4096];
    bool table = false;
    while (fgets(line, sizeof line, p)) {
        if (strncmp(line, "network", 7) == 0)
            table = true;
        if (table || strstr(line, "rror"))
            fputs(line, stdout);
    }
    int status = pclose(p);
    std::string rm = "rm -rf '" + d + "'";
    if (system(rm.c_str()) != 0)
        fprintf(stderr, "could not remove %s\n", d.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
