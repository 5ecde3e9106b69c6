// Round-trip latency and one-way throughput of 100-byte and 10,000-byte buffers between two
// processes, over the named-pipe transport and over the file transport, against a bare pipe
// write/read loop measured in the same run. The peer is a forked process that echoes or
// swallows what it gets.
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "benchflags.h"
#include "environment/arglist.h"
#include "environment/tzorvaapp.h"
#include "kernel/ccommbuffer.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/cobject.h"
#include "parallel/cfilecomm.h"
#include "parallel/cnamedpipecomm.h"

namespace {

// A silent user interface with a chosen "-p" switch and no configuration (defaults apply).
class BenchApp : public TZorvaApp {
    std::string word0 = "zorvane", word1;
    char* argv[3];

public:
    // The base is built with no arguments because word0 and word1 don't exist until its
    // constructor has finished. The body then points argv into the two strings and sets args. The
    // count of 2 leaves out the closing null, as in main's own argc and argv. Since argv points
    // into this object's own strings, a copied app would still refer to the original's.
    explicit BenchApp(const std::string& procSwitch) : TZorvaApp(nullptr, nullptr), word1(procSwitch)
    {
        argv[0] = &word0[0];
        argv[1] = &word1[0];
        argv[2] = nullptr;
        args = new ArgList(2, argv);
    }
    int run() override { return 0; }
    bool isGUI() override { return false; }
    void messageBox(const char*) override {}
    void sputn(const char*, int) override {}
    void flush() override {}
    bool gets(const char*, char*, int) override { return true; }
    int askYesNo(const char*) override { return -1; }
};

// The peer returns an echo or an ack under the tag it came with, so one receive call serves for
// both replies. A sink buffer gets no reply.
enum { TAG_ECHO = 1, TAG_SINK = 2, TAG_ACK = 3, TAG_STOP = 9 };

std::unique_ptr<cParsimCommunications> makeTransport(bool pipes)
{
    if (pipes)
        return std::unique_ptr<cParsimCommunications>(new cNamedPipeCommunications());
    return std::unique_ptr<cParsimCommunications>(new cFileCommunications());
}

// Pipes wait in the transport's blocking receive, which wakes when a frame arrives; files are
// polled without sleeping, since the blocking receive would add its 100 ms interval.
void receive(cParsimCommunications& comm, cCommBuffer* b, int& tag)
{
    // Filled in by the calls below but not used: with two processes there is only one possible
    // sender.
    int source;
    if (dynamic_cast<cNamedPipeCommunications*>(&comm)) {
        // A false return becomes an exception, thrown by pointer as the catch clauses here expect,
        // so that a caller never goes on with an unfilled buffer or tag.
        if (!comm.receiveBlocking(-1, b, tag, source))
            throw new cRuntimeError("receive interrupted");
        return;
    }
    while (!comm.receiveNonblocking(-1, b, tag, source)) {
    }
}

// The peer: echoes TAG_ECHO buffers, swallows TAG_SINK ones and answers TAG_ACK.
[[noreturn]] void peerMain(bool pipes)
{
    int rc = 0;
    try {
        // The fork left ev.app pointing to the parent's app, which says process 0. It is replaced
        // before the transport is made and initialised, so that this side runs as process 1 of 2.
        BenchApp* app = new BenchApp("-p1,2");
        ev.app = app;
        auto comm = makeTransport(pipes);
        comm->init();
        std::unique_ptr<cCommBuffer> b(comm->createCommBuffer());
        for (;;) {
            int tag;
            receive(*comm, b.get(), tag);
            if (tag == TAG_STOP)
                break;
            // The whole buffer goes back without being unpacked, for an ack as well as for an
            // echo.
            if (tag == TAG_ECHO || tag == TAG_ACK)
                comm->send(b.get(), tag, 0);
        }
    }
    catch (cException* e) {
        fprintf(stderr, "peer: %s\n", e->message());
        rc = 1;
    }
    // Ends the child without exit handlers or a flush of stdio buffers copied from the parent, and
    // keeps it from returning into the benchmark code. The transport and buffer are already
    // destroyed here, as they belong to the try block.
    _exit(rc);
}

// One benchmark run's link to its own peer. The constructor forks before creating the transport,
// so each process builds and initialises its own end.
struct Session {
    pid_t peer;
    std::unique_ptr<cParsimCommunications> comm;
    std::unique_ptr<cCommBuffer> buffer;

    Session(bool pipes, int bytes)
    {
        peer = fork();
        if (peer == 0) {
            // A peer whose parent has gone away is ended by SIGALRM after 300 seconds instead of
            // waiting for ever.
            alarm(300);
            peerMain(pipes);
        }
        comm = makeTransport(pipes);
        comm->init();
        buffer.reset(comm->createCommBuffer());
        std::vector<char> payload(bytes, 'x');
        // Packed once here and then sent again and again, so packing is not part of the measured
        // time.
        buffer->pack(payload.data(), bytes);
    }
    ~Session()
    {
        // The members are destroyed only after this body, so this end of the transport stays open
        // until the peer has exited and been reaped.
        comm->send(buffer.get(), TAG_STOP, 1);
        waitpid(peer, nullptr, 0);
    }
};

// Nanoseconds per operation of the last run of each benchmark, for the ratios.
std::map<std::string, double> nsPerOp;

// Stores the time under a key such as "pipes/latency/100", which main puts together again for the
// ratios. For example, 50 ms for 2000 operations gives 25,000 ns. The byte count takes each
// payload once per iteration, so the way back of an echo is not included.
void record(benchmark::State& state, const std::string& name, std::chrono::steady_clock::duration d, int64_t ops)
{
    nsPerOp[name] = std::chrono::duration<double, std::nano>(d).count() / (double)ops;
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void transportLatency(benchmark::State& state, bool pipes, const char* name)
{
    Session s(pipes, (int)state.range(0));
    // The received bytes are sent back unchanged: the buffer is reused for the next round.
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        int tag;
        s.comm->send(s.buffer.get(), TAG_ECHO, 1);
        receive(*s.comm, s.buffer.get(), tag);
    }
    record(state, std::string(name) + "/latency/" + std::to_string(state.range(0)),
           std::chrono::steady_clock::now() - start, state.iterations());
}

// Sends don't wait for the peer, so the loop alone could end with buffers still under way. The
// closing ack exchange extends the recorded time to the peer's answer. It falls outside the
// library's own loop timing and is not counted as an operation.
void transportThroughput(benchmark::State& state, bool pipes, const char* name)
{
    Session s(pipes, (int)state.range(0));
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        s.comm->send(s.buffer.get(), TAG_SINK, 1);
    int tag;
    s.comm->send(s.buffer.get(), TAG_ACK, 1);
    receive(*s.comm, s.buffer.get(), tag);
    record(state, std::string(name) + "/throughput/" + std::to_string(state.range(0)),
           std::chrono::steady_clock::now() - start, state.iterations());
}

// The baseline: the same exchanges as raw bytes over two anonymous pipes.
void readAll(int fd, char* p, size_t n)
{
    // A pipe may deliver a block in pieces: if 4096 of 10,000 bytes arrive, the next read asks for
    // the remaining 5904. End of file or an error ends the calling process at once, be it the peer
    // or the benchmark itself.
    while (n > 0) {
        ssize_t r = read(fd, p, n);
        if (r <= 0)
            _exit(2);
        p += r;
        n -= (size_t)r;
    }
}

void writeAll(int fd, const char* p, size_t n)
{
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w <= 0)
            _exit(2);
        p += w;
        n -= (size_t)w;
    }
}

void barePipe(benchmark::State& state, bool echo)
{
    size_t bytes = (size_t)state.range(0);
    int down[2], up[2];
    if (pipe(down) != 0 || pipe(up) != 0)
        abort();
    pid_t peer = fork();
    if (peer == 0) {
        alarm(300);
        // Without this the peer would itself hold a write end of the pipe open, and its read would
        // not see end of file when the parent closes its end or dies.
        close(down[1]);
        close(up[0]);
        std::vector<char> buf(bytes);
        char cmd;
        // Each block is preceded by a command byte: 'e' echo, 's' swallow, 'a' ack, 'q' quit.
        while (read(down[0], &cmd, 1) == 1 && cmd != 'q') {
            // Handled before the block is read, because no data follows an ack command; readAll
            // would wait for bytes that don't come.
            if (cmd == 'a') {
                writeAll(up[1], &cmd, 1);
                continue;
            }
            readAll(down[0], buf.data(), bytes);
            if (cmd == 'e')
                writeAll(up[1], buf.data(), bytes);
        }
        _exit(0);
    }
    close(down[0]);
    close(up[1]);
    std::vector<char> buf(bytes, 'x');
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        char cmd = echo ? 'e' : 's';
        // The command goes in a write of its own, so each block costs at least two system calls to
        // send.
        writeAll(down[1], &cmd, 1);
        writeAll(down[1], buf.data(), bytes);
        if (echo)
            readAll(up[0], buf.data(), bytes);
    }
    // A pipe keeps its order, so the answer shows that the peer has read every block sent before.
    // The latency case does this too, adding one single-byte exchange to its total.
    char ack = 'a';
    writeAll(down[1], &ack, 1);
    readAll(up[0], &ack, 1);
    record(state, std::string("bare/") + (echo ? "latency/" : "throughput/") + std::to_string(bytes),
           std::chrono::steady_clock::now() - start, state.iterations());
    char quit = 'q';
    writeAll(down[1], &quit, 1);
    close(down[1]);
    close(up[0]);
    waitpid(peer, nullptr, 0);
}

void BM_BarePipeLatency(benchmark::State& state)
{
    barePipe(state, true);
}
void BM_BarePipeThroughput(benchmark::State& state)
{
    barePipe(state, false);
}
// The name given here and in the functions below is the first part of the nsPerOp key and must
// match the prefixes main looks up.
void BM_NamedPipeLatency(benchmark::State& state)
{
    transportLatency(state, true, "pipes");
}
void BM_NamedPipeThroughput(benchmark::State& state)
{
    transportThroughput(state, true, "pipes");
}
void BM_FileLatency(benchmark::State& state)
{
    transportLatency(state, false, "files");
}
void BM_FileThroughput(benchmark::State& state)
{
    transportThroughput(state, false, "files");
}

void registerBenchmarks(const BenchFlags& flags)
{
    using benchmark::RegisterBenchmark;
    // Real time is used because much of an operation is spent waiting for the peer, which this
    // process's CPU time would not show.
    RegisterBenchmark("BM_BarePipeLatency", BM_BarePipeLatency)->Arg(100)->Arg(10000)->UseRealTime();
    RegisterBenchmark("BM_NamedPipeLatency", BM_NamedPipeLatency)->Arg(100)->Arg(10000)->UseRealTime();
    flags.defaults(RegisterBenchmark("BM_FileLatency", BM_FileLatency)->Arg(100)->Arg(10000)->UseRealTime(), 0, 0,
                   2000);
    RegisterBenchmark("BM_BarePipeThroughput", BM_BarePipeThroughput)->Arg(100)->Arg(10000)->UseRealTime();
    RegisterBenchmark("BM_NamedPipeThroughput", BM_NamedPipeThroughput)->Arg(100)->Arg(10000)->UseRealTime();
    flags.defaults(RegisterBenchmark("BM_FileThroughput", BM_FileThroughput)->Arg(100)->Arg(10000)->UseRealTime(), 0, 0,
                   2000);
}

} // namespace

int main(int argc, char** argv)
{
    cMainRunningFlag running;
    // Message files and FIFOs go to a private directory of this run.
    char tmpl[] = "/tmp/zrxbench-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    // Set before any peer is forked: the children inherit the environment and the working
    // directory, so both sides resolve relative paths alike.
    setenv("TMPDIR", dir.c_str(), 1);
    if (chdir(dir.c_str()) != 0 || mkdir("comm", 0700) != 0 || mkdir("comm/read", 0700) != 0)
        return 1;
    ev.app = new BenchApp("-p0,2");

    BenchFlags flags = benchInitialize(&argc, argv);
    registerBenchmarks(flags);
    benchmark::RunSpecifiedBenchmarks();

    if (!flags.listOnly)
        printf("\nTime per buffer relative to a bare pipe write/read loop (lower is better):\n");
    for (const char* kind : {"latency", "throughput"})
        for (int bytes : {100, 10000}) {
            std::string suffix = std::string("/") + kind + "/" + std::to_string(bytes);
            // Looking up a missing key inserts 0. A size whose baseline didn't run is therefore
            // skipped, which avoids a division by zero, while a transport that didn't run shows as
            // 0.00x. With bare at 4000 ns and pipes at 10,000 ns the line says 2.50x.
            double bare = nsPerOp["bare" + suffix];
            if (bare <= 0)
                continue;
            printf("  %-10s %6d bytes: bare %8.0f ns, pipes %6.2fx, files %7.2fx\n", kind, bytes, bare,
                   nsPerOp["pipes" + suffix] / bare, nsPerOp["files" + suffix] / bare);
        }
    TZorvaApp* app = ev.app;
    // Cleared first, so that ev doesn't point to an app that is being destroyed.
    ev.app = nullptr;
    delete app;
    std::error_code ec;
    // With an error code passed in, a failed removal is ignored rather than thrown.
    std::filesystem::remove_all(dir, ec);
    return 0;
}
