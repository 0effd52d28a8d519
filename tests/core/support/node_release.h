/*
 * Gives tests a local HTTP endpoint and a way to build the archives it can serve. The server runs
 * its accept loop on its own thread and asks a caller-supplied function for the reply to each
 * path, while the test's thread can read back the paths seen so far under a mutex. A reply can
 * come from memory or from a file on disk, and can be cut short to imitate a broken download. The
 * archive writer feeds entries to libarchive in call order, and its output is complete only once
 * it has been closed.
 */
#pragma once
// Stand-ins for the Node.js download site: a small HTTP server on 127.0.0.1 and a
// tar.gz writer. Shared by the Node installation tests and the download benchmark.
#include <archive.h>
#include <archive_entry.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace docs::test {

struct HttpReply {
    int status = 200;
    std::string reason = "OK";
    std::string body{};
    std::filesystem::path file{};         // when set, the body is streamed from this file
    // Affects only the header: the same bytes are sent either way, but without it the client
    // cannot tell a cut body from a whole one.
    bool content_length = true;          // false: the body ends when the connection closes
    // Content-Length still announces the full size. With a 1000 byte body and a value of 300, the
    // client is promised 1000 bytes and gets 300 before the close.
    std::optional<std::size_t> cut_after{};  // close after this many body bytes
    std::string location{};                  // sent as a Location header when set
};

// Serves one connection at a time, "Connection: close" on every reply.
class LoopbackHttp {
public:
    using Handler = std::function<HttpReply(const std::string& path)>;

    // The port is left at zero in the bind address, so the kernel picks a free one and getsockname
    // reads it back. The socket is already listening when the thread starts, so a client may
    // connect as soon as the constructor returns. The handler runs on the server thread, so state
    // it shares with the test needs its own synchronisation.
    explicit LoopbackHttp(Handler handler) : handler_(std::move(handler)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(fd_, 16) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("loopback server: cannot listen");
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackHttp() {
        // Set before the shutdown that wakes accept4, so that serve() finds the flag when accept4
        // fails and returns; otherwise it would go on looping and join() would not finish.
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
    }

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::vector<std::string> paths() const {
        std::lock_guard lock(mu_);
        return paths_;
    }

private:
    void serve() {
        while (!stop_) {
            int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) {
                if (stop_) return;
                continue;
            }
            answer(c);
            ::shutdown(c, SHUT_WR);
            ::close(c);
        }
    }

    // send may take only part of the buffer, so this loops until all of it is handed over.
    // MSG_NOSIGNAL turns a client that hung up into a false result instead of a SIGPIPE that would
    // end the test process.
    static bool send_all(int c, const char* p, std::size_t n) {
        while (n > 0) {
            ssize_t w = ::send(c, p, n, MSG_NOSIGNAL);
            if (w <= 0) return false;
            p += w;
            n -= std::size_t(w);
        }
        return true;
    }

    void answer(int c) {
        std::string head;
        char buf[4096];
        // A request head may arrive in several pieces, so reading goes on until the blank line
        // that ends it, or until 64 KiB have been collected.
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            head.append(buf, std::size_t(n));
        }
        // The path lies between the first two spaces: in "GET /x.tar.gz HTTP/1.1" they are at 3
        // and 13, which gives the 9 characters "/x.tar.gz".
        const auto sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
        const std::string path = head.substr(sp1 + 1, sp2 - sp1 - 1);
        {
            // Recorded before the handler runs, so a test that has received a reply will find its
            // path in paths(). The lock is released before the handler is called.
            std::lock_guard lock(mu_);
            paths_.push_back(path);
        }
        const HttpReply r = handler_(path);
        std::size_t size = r.body.size();
        if (!r.file.empty()) size = std::filesystem::file_size(r.file);
        std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + r.reason +
                          "\r\nConnection: close\r\nContent-Type: application/gzip\r\n";
        if (r.content_length) out += "Content-Length: " + std::to_string(size) + "\r\n";
        if (!r.location.empty()) out += "Location: " + r.location + "\r\n";
        out += "\r\n";
        if (!send_all(c, out.data(), out.size())) return;

        // Capped at the real size, so a cut beyond the end sends the whole body.
        std::size_t left = r.cut_after ? std::min(*r.cut_after, size) : size;
        if (r.file.empty()) {
            send_all(c, r.body.data(), left);
            return;
        }
        std::ifstream in(r.file, std::ios::binary);
        std::vector<char> chunk(1 << 16);
        while (left > 0 && in) {
            // Asks for no more than what is left, so a cut holds to the byte: 150000 bytes go out
            // as 65536, 65536 and 18928.
            in.read(chunk.data(), std::streamsize(std::min(left, chunk.size())));
            const std::size_t got = std::size_t(in.gcount());
            if (got == 0 || !send_all(c, chunk.data(), got)) return;
            left -= got;
        }
    }

    Handler handler_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mu_;
    std::vector<std::string> paths_;
};

struct TarEntry {
    enum Kind { File, Dir, Symlink, Hardlink, CharDevice };
    std::string path;
    Kind kind = File;
    std::string data{};  // file content, or the link target
    // Applies to every kind, so a directory also gets 0644 unless the caller sets something like
    // 0755.
    int mode = 0644;
};

// Writes entries one by one into a gzip-compressed tar file, exactly as given
// (hostile paths included).
class TarGzWriter {
public:
    explicit TarGzWriter(const std::filesystem::path& out, int gzip_level = 6) : a_(archive_write_new()) {
        archive_write_set_format_pax_restricted(a_);
        archive_write_add_filter_gzip(a_);
        archive_write_set_filter_option(a_, "gzip", "compression-level", std::to_string(gzip_level).c_str());
        if (archive_write_open_filename(a_, out.c_str()) != ARCHIVE_OK)
            throw std::runtime_error(archive_error_string(a_));
    }
    ~TarGzWriter() { close(); }

    void add(const TarEntry& e) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.path.c_str());
        archive_entry_set_perm(entry, mode_t(e.mode));
        // A constant time keeps the entry timestamps the same from run to run.
        archive_entry_set_mtime(entry, 1700000000, 0);
        switch (e.kind) {
            case TarEntry::File:
                archive_entry_set_filetype(entry, AE_IFREG);
                archive_entry_set_size(entry, la_int64_t(e.data.size()));
                break;
            case TarEntry::Dir:
                archive_entry_set_filetype(entry, AE_IFDIR);
                break;
            case TarEntry::Symlink:
                archive_entry_set_filetype(entry, AE_IFLNK);
                archive_entry_set_symlink(entry, e.data.c_str());
                break;
            // A hard link is a regular file entry that names its target and carries no data of its
            // own.
            case TarEntry::Hardlink:
                archive_entry_set_filetype(entry, AE_IFREG);
                archive_entry_set_hardlink(entry, e.data.c_str());
                break;
            case TarEntry::CharDevice:
                archive_entry_set_filetype(entry, AE_IFCHR);
                archive_entry_set_rdev(entry, makedev(1, 3));
                break;
        }
        if (archive_write_header(a_, entry) != ARCHIVE_OK) throw std::runtime_error(archive_error_string(a_));
        // The header must come first and has already announced the size. An empty file is finished
        // with its header alone.
        if (e.kind == TarEntry::File && !e.data.empty()) archive_write_data(a_, e.data.data(), e.data.size());
        archive_entry_free(entry);
    }

    // Writes the end of the archive and flushes the gzip stream. Clearing the pointer lets the
    // destructor call this again without effect; no entry may be added afterwards.
    void close() {
        if (!a_) return;
        archive_write_close(a_);
        archive_write_free(a_);
        a_ = nullptr;
    }

private:
    archive* a_;
};

// The writer is closed when it goes out of scope, so the file is complete when this returns.
inline void write_tar_gz(const std::filesystem::path& out, const std::vector<TarEntry>& entries) {
    TarGzWriter w(out);
    for (const auto& e : entries) w.add(e);
}

}  // namespace docs::test
