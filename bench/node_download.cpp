// Throughput of cli_install_node's download and unpacking from a loopback server,
// against curl fetching the same URL, and the process's peak memory meanwhile: the
// archive streams to disk, so the peak should stay far below its size.
//
//   bench_node_download [rounds] [archive MB]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>

#include "../tests/core/support/node_release.h"
#include "core/docs/asset_scope.h"
#include "core/commands.h"
#include "core/provision/node_install.h"
#include "core/base/process.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

void die(const std::string& what) {
    std::fprintf(stderr, "bench_node_download: %s\n", what.c_str());
    std::exit(1);
}

// The value is a high-water mark that never falls, in kilobytes on Linux. RUSAGE_SELF leaves out
// child processes.
long peak_rss_kb() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// Notes when the download ended: the extraction line follows the last piece.
class TimingEmitter : public docs::Emitter {
public:
    // Each line event overwrites the stamp, so after a run it holds the time of the last one. The
    // piece count keeps growing over all rounds.
    void emit(const std::string& event, const docs::Json&, const std::optional<std::string>&) override {
        std::lock_guard lock(mu_);
        if (event == "node-install:progress") ++pieces;
        if (event == "node-install:line") extracting_at = Clock::now();
    }
    // Also taken by main when it reads the two fields below, which is why it is public.
    std::mutex mu_;
    long pieces = 0;
    Clock::time_point extracting_at;
};

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// With an even count this takes the upper of the two middle values: 80 and 100 give 100. It needs
// at least one sample, which the lower bound on rounds provides.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int megabytes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;

    std::string tmpl = (fs::temp_directory_path() / "bench-node-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) die("mkdtemp");
    const fs::path tmp = tmpl;
    const fs::path home = tmp / "home";
    fs::create_directories(home);

    // Incompressible content, written one file at a time, so the archive is about
    // as large as its content and never sits in this process's memory.
    const fs::path archive = tmp / "release.tar.gz";
    {
        // The writer's scope ends with this block, before the archive is measured and served.
        const std::string rel = docs::node_release_name();
        docs::test::TarGzWriter w(archive, 1);
        // A stand-alone script that prints a version takes the place of the real binary, and npm
        // just runs whatever node is on the PATH. Mode 0755 makes both executable.
        w.add({rel + "/bin/node", docs::test::TarEntry::File, "#!/bin/sh\necho 10.9.2\n", 0755});
        w.add({rel + "/bin/npm", docs::test::TarEntry::File, "#!/bin/sh\nexec node\n", 0755});
        // The fixed seed gives the same bytes on each start, so figures from separate starts
        // compare.
        std::mt19937_64 gen(42);
        std::string data(1 << 20, '\0');
        for (int i = 0; i < megabytes; ++i) {
            // The buffer is 1,048,576 bytes, a multiple of 8, so the last copy ends exactly at its
            // end. It is refilled for each file instead of being allocated again.
            for (size_t j = 0; j < data.size(); j += 8) {
                const std::uint64_t r = gen();
                std::memcpy(&data[j], &r, 8);
            }
            w.add({rel + "/lib/blob-" + std::to_string(i) + ".bin", docs::test::TarEntry::File, data});
        }
    }
    // Counts in units of 1,000,000 bytes, so the default 30 blobs hold about 31.5 MB.
    const double size_mb = double(fs::file_size(archive)) / 1e6;

    // The handler ignores the request and answers each one with the archive, so the installer and
    // curl get the same bytes.
    docs::test::LoopbackHttp server([&](const std::string&) {
        docs::test::HttpReply r;
        r.file = archive;
        return r;
    });
    // Points the home directory at the empty one in the temporary tree. Both variables are set
    // before the URL is asked for and the commands are registered.
    setenv("HOME", home.c_str(), 1);
    setenv("TOLVARINE_NODE_DIST_BASE", server.base().c_str(), 1);
    const std::string url = docs::node_download_url();

    // Declared before the services and the dispatcher, so it is destroyed after them.
    TimingEmitter emitter;
    docs::CoreServices services{emitter};
    docs::Dispatcher dispatcher;
    docs::register_core_commands(dispatcher, services);

    // Read after the archive is built, so the memory used for generating it is already part of the
    // starting peak.
    const long rss_before = peak_rss_kb();
    std::vector<double> download_mbs, total_s, extract_s, curl_mbs;
    long pieces = 0;
    for (int i = 0; i < rounds; ++i) {
        // Removes what the previous round installed, so each round starts without it.
        fs::remove_all(home / ".tolvarine");
        const auto start = Clock::now();
        docs::Outcome out = dispatcher.call_wait("cli_install_node", docs::Json::object());
        const auto end = Clock::now();
        if (!out.ok) die("cli_install_node: " + out.value.dump());
        std::lock_guard lock(emitter.mu_);
        // The span runs from the call to the extraction line, so it includes any work before the
        // first byte. An archive of 30 MB in 0.1 s gives 300 MB/s.
        download_mbs.push_back(size_mb / seconds(emitter.extracting_at - start));
        extract_s.push_back(seconds(end - emitter.extracting_at));
        total_s.push_back(seconds(end - start));
        // Averages the running total over the rounds so far in whole numbers: 301 events after
        // three rounds give 100. The value from the last round is the one printed.
        pieces = emitter.pieces / (i + 1);
    }
    // Since the peak never falls, the difference from the first reading is how far the installs
    // raised it, and 0 if they stayed below it.
    const long rss_after = peak_rss_kb();

    // Wall clock includes starting curl; curl's own figure leaves that out.
    std::vector<double> curl_own_mbs;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        docs::ProcessResult r =
            docs::run_process({"curl", {"-s", "-o", "/dev/null", "-w", "%{speed_download}", url}, "", {}, {}}).value();
        if (!r.exited || r.code != 0) die("curl failed: " + r.err);
        curl_mbs.push_back(size_mb / seconds(Clock::now() - start));
        // The body goes to /dev/null, so the output holds only curl's figure in bytes per second.
        curl_own_mbs.push_back(std::atof(r.out.c_str()) / 1e6);
    }

    std::printf("archive: %.1f MB from %s\n", size_mb, url.c_str());
    std::printf("rounds: %d (medians below)\n", rounds);
    std::printf("cli_install_node download: %.0f MB/s (%ld progress events per run)\n", median(download_mbs), pieces);
    std::printf("curl -s -o /dev/null:      %.0f MB/s wall clock, %.0f MB/s by its own count\n", median(curl_mbs),
                median(curl_own_mbs));
    std::printf("unpacking: %.2f s; whole command: %.2f s\n", median(extract_s), median(total_s));
    std::printf("peak RSS: %.1f MB before the runs, %.1f MB after (+%.1f MB for a %.1f MB archive)\n",
                rss_before / 1024.0, rss_after / 1024.0, (rss_after - rss_before) / 1024.0, size_mb);

    std::error_code ec;
    fs::remove_all(tmp, ec);
    return 0;
}
