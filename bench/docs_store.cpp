// Docs store figures: list_docs over a large generated tree against a plain read of
// every file, move_doc in a full folder, and the watcher's write-to-event latency.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/docs/doc_tree.h"
#include "core/base/events.h"
#include "core/docs/page_ops.h"
#include "core/base/process.h"
#include "core/docs/watcher.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

[[noreturn]] void die(const char* what) {
    std::fprintf(stderr, "bench_docs_store: %s\n", what);
    std::exit(1);
}

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// Sorts its own copy, so the caller's samples keep their order. An even count averages the two
// middle values: 1, 2, 4, 9 gives (2 + 4) / 2 = 3. It needs at least one sample, because an empty
// vector has no middle to index.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Times each call of f separately, so one slow run hardly moves the result. runs must be at least
// 1 for median to have a sample.
double median_of(int runs, const std::function<void()>& f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto t0 = Clock::now();
        f();
        times.push_back(ms_since(t0));
    }
    return median(times);
}

std::string page_text(int folder, int page) {
    // A few KB of flat front matter, then a short body.
    std::string s = "---\ntitle: \"Page " + std::to_string(folder) + "." + std::to_string(page) + "\"\nicon: file-text\n";
    // The size of the text ends the loop, not a fixed count, so the header stops with the first
    // line that reaches 2500 bytes. The product varies the values: k = 1 gives 919, k = 2 gives
    // 838.
    for (int k = 0; s.size() < 2500; ++k)
        s += "meta_" + std::to_string(k) + ": some value that a real page might carry in its header " +
             std::to_string(k * 7919 % 1000) + "\n";
    s += "---\n\n# Heading\n\n";
    while (s.size() < 3500) s += "Body text of the page with a [link](other.md) and `code`.\n";
    return s;
}

// The temporary stream is destroyed at the end of the statement, so the file is flushed and closed
// before the function returns.
void write_file(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// A one-shot stopwatch: arm() opens it, the first event after that stamps the time and closes it
// again, and wait() returns the stamp. Later events of the same burst find it closed and leave the
// stamp alone.
class FirstEventClock : public docs::Emitter {
public:
    // The event's name and payload are ignored, so any emission counts. The mutex is needed
    // because wait() blocks its own thread while the event comes in on another.
    void emit(const std::string&, const docs::Json&, const std::optional<std::string>&) override {
        std::lock_guard lock(mu_);
        if (armed_) {
            armed_ = false;
            at_ = Clock::now();
            cv_.notify_all();
        }
    }
    void arm() {
        std::lock_guard lock(mu_);
        armed_ = true;
    }
    Clock::time_point wait() {
        std::unique_lock lock(mu_);
        // The predicate also covers an event that came before this call: armed_ is already false,
        // so the wait ends at once.
        cv_.wait(lock, [&] { return !armed_; });
        return at_;
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool armed_ = false;
    Clock::time_point at_;
};

}  // namespace

int main() {
    // mkdtemp writes the generated name over the X's, so this must be a writable array, and root
    // can be built from it only afterwards.
    char tmpl[] = "/tmp/docs-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const fs::path root = tmpl;
    const fs::path docs_root = root / ".project/docs";
    fs::create_directories(docs_root);

    // 10,000 pages in 200 folders of 50.
    for (int f = 0; f < 200; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "%03d-folder-%d", f + 1, f);
        fs::create_directory(docs_root / name);
        for (int p = 0; p < 50; ++p) {
            char page[32];
            std::snprintf(page, sizeof page, "%02d-page-%d.md", p + 1, p);
            write_file(docs_root / name / page, page_text(f, p));
        }
    }
    // The names travel separated by NUL bytes, so no character in a file name can split one.
    const std::string baseline_cmd = "find '" + docs_root.string() + "' -type f -print0 | xargs -0 cat > /dev/null";
    docs::ProcessSpec baseline;
    baseline.program = "sh";
    baseline.args = {"-c", baseline_cmd};
    // Warm the page cache for both.
    if (!docs::run_process(baseline)) die("cannot run sh");
    size_t entries = docs::list_docs(root.string()).value().size();

    const int runs = 11;
    // Building and dumping the JSON is part of the timed work, as the printed label says.
    double list_ms = median_of(runs, [&] { docs::to_json(docs::list_docs(root.string()).value()).dump(); });
    double base_ms = median_of(5, [&] { (void)docs::run_process(baseline); });
    std::printf("list_docs: %zu entries (10000 pages, 200 folders, ~3.5 KB each)\n", entries);
    std::printf("  list_docs median (with JSON): %.1f ms\n", list_ms);
    std::printf("  baseline find|xargs cat median: %.1f ms\n", base_ms);
    std::printf("  ratio: %.2fx (goal <= 1.5x)\n", list_ms / base_ms);

    // move_doc in a folder of 500 pages: the first page to the end, again and again.
    const fs::path big = docs_root / "big";
    fs::create_directory(big);
    for (int p = 0; p < 500; ++p) {
        char page[32];
        std::snprintf(page, sizeof page, "%02d-page-%d.md", p + 1, p);
        write_file(big / page, "# Page\n");
    }
    std::vector<double> moves;
    for (int i = 0; i < runs; ++i) {
        // The listing is taken anew in each round because the previous move may have changed which
        // page comes first and what it is called.
        auto first = docs::list_docs(root.string()).value();  // not timed: find the current first page
        std::string src;
        // rfind with position 0 can match only at the start, so the test means "the id begins with
        // big/". The loop stops at the first such entry and thus relies on the order of the
        // listing.
        for (const auto& e : first)
            if (e.id.rfind("big/", 0) == 0) {
                src = e.rel_path;
                break;
            }
        auto t0 = Clock::now();
        if (!docs::move_doc(root.string(), src, "big", 500)) die("move_doc failed");
        moves.push_back(ms_since(t0));
    }
    std::printf("move_doc in a folder of 500 pages, median: %.1f ms\n", median(moves));

    // Watcher: from a write to the "docs:changed" emission.
    FirstEventClock clock;
    {
        // The registry is built on clock, which is declared before it and therefore outlives it.
        // The block also ends the registry before the tree is removed.
        docs::WatcherRegistry registry(clock);
        if (!registry.watch(root.string())) die("cannot watch the tree");
        std::vector<double> latencies;
        const fs::path target = docs_root / "001-folder-0" / "01-page-0.md";
        for (int i = 0; i < 101; ++i) {
            usleep(20000);  // let the previous burst pass
            // Arming must come before the file is touched, or a fast event would be dropped and
            // wait() would block.
            clock.arm();
            // The time is taken before open because O_TRUNC already changes the file, so an event
            // may come before the write itself.
            auto t0 = Clock::now();
            int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (fd < 0 || ::write(fd, "# Changed\n", 10) != 10) return 1;
            ::close(fd);
            auto at = clock.wait();
            latencies.push_back(std::chrono::duration<double, std::micro>(at - t0).count());
        }
        std::printf("watcher write -> docs:changed median: %.0f us\n", median(latencies));
    }

    fs::remove_all(root);
    return 0;
}
