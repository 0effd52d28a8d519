/*
 * Checks reading and saving pages by relative path, and showing a path in the desktop's file
 * manager through xdg-open. The page tests build real files, links and permissions, call read_doc
 * or write_doc, and then look at both the error text and the disk, since a refused save must also
 * leave files unchanged. An empty error text stands for success throughout. Some save cases run in
 * a child process under another user id, because root passes the kernel's permission checks; those
 * cases need the test to start as root.
 */
#include "core/docs/page_io.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include <regex>
#include <thread>

#include "support/docs_store_fixture.h"
#include "support/env_guard.h"
#include "support/file_size_limit.h"

namespace docs {
namespace {

namespace fs = std::filesystem;
using test::DocsProject;
using test::error_of;
using test::with_temp_names;

const std::string kNoEntry = test::kENOENT;

// ---------------------------------------------------------------- read and write

TEST(ReadWriteDoc, PathsAreConfinedToTheDocsRoot) {
    DocsProject p;
    // The NUL case below starts with this name, so cutting the path at the NUL would find a real
    // page.
    p.page("01-a.md", "A\n");
    p.t.write("outside.md", "secret\n");
    p.t.mkdir("outdir");
    fs::create_symlink(p.t / "outside.md", p.docs() / "link-out.md");
    fs::create_symlink(p.t / "outdir", p.docs() / "dir-out");
    // The target does not exist yet, but its folder does: a save that simply followed the link
    // would create a file outside.
    fs::create_symlink(p.t / "outdir/new.md", p.docs() / "dangling-out.md");

    struct Case {
        std::string rel;
        std::string read_error;
        std::string write_error;
    };
    const std::string esc = "path escapes project docs root";
    // Reading reports a missing target as not found, even behind a link that leads out, while
    // writing judges where the parent folder or link leads. That is why "dir-out/x.md" has two
    // different errors. The length 24 in the NUL case is 7 + 1 + 16 bytes; without it the string
    // would end at the NUL.
    const Case cases[] = {
        {"../../../outside.md", esc, esc},
        {"../docs/../../../outside.md", esc, esc},
        {(p.t / "outside.md").string(), esc, esc},  // absolute paths replace the root
        {"link-out.md", esc, esc},
        {"dir-out/x.md", "file not found: " + kNoEntry, esc},
        {"dangling-out.md", "file not found: " + kNoEntry, esc},
        {"missing.md", "file not found: " + kNoEntry, ""},
        {"no/such/folder.md", "file not found: " + kNoEntry, "parent dir not found: " + kNoEntry},
        {std::string("01-a.md\0../../outside.md", 24),
         "file not found: file name contained an unexpected NUL byte",
         "parent dir not found: file name contained an unexpected NUL byte"},
    };
    for (const auto& c : cases) {
        // Reading has to come first: the write creates missing.md, which the read expects to be
        // absent.
        EXPECT_EQ(error_of([&] { return read_doc(p.root(), c.rel); }), c.read_error) << c.rel;
        EXPECT_EQ(error_of([&] { return write_doc(p.root(), c.rel, "pwned\n"); }), c.write_error) << c.rel;
    }
    EXPECT_EQ(test::read_file(p.t / "outside.md"), "secret\n");
    EXPECT_FALSE(fs::exists(p.t / "outdir/new.md"));
    EXPECT_FALSE(fs::exists(p.t / "outdir/x.md"));
    EXPECT_EQ(error_of([&] { return read_doc((p.t / "nope").string(), "01-a.md"); }), "invalid project_root: " + kNoEntry);
    p.t.mkdir("bare");
    // Saving does not create the docs root when the project lacks it.
    EXPECT_EQ(error_of([&] { return write_doc((p.t / "bare").string(), "a.md", ""); }),
              "missing .project/docs: " + kNoEntry);
}

TEST(ReadWriteDoc, WritesExactBytesAndKeepsModeAndLinks) {
    DocsProject p;
    // CRLF, non-ASCII letters and a missing final newline would each reveal any tidying of the
    // text on the way to disk or back.
    const std::string text = "---\r\ntitle: \"Ünïcode\"\r\n---\r\n\r\n# Body\r\nno final newline";
    ASSERT_TRUE(write_doc(p.root(), "new.md", text).ok());
    EXPECT_EQ(read_doc(p.root(), "new.md").value(), text);

    // Permission bits survive the replace.
    p.page("mode.md", "old");
    ASSERT_EQ(::chmod((p.docs() / "mode.md").c_str(), 0640), 0);
    ASSERT_TRUE(write_doc(p.root(), "mode.md", "new").ok());
    struct stat st;
    ASSERT_EQ(::stat((p.docs() / "mode.md").c_str(), &st), 0);
    // The mask drops the file type bits, which st_mode also holds, and keeps the permission and
    // special bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(p.text("mode.md"), "new");

    // A page that is a link inside the docs root: the link stays, its target changes.
    p.page("real/target.md", "old target");
    // The link text is relative, so it is resolved from the folder holding the link, not from the
    // working directory.
    fs::create_symlink("real/target.md", p.docs() / "alias.md");
    ASSERT_TRUE(write_doc(p.root(), "alias.md", "through the link").ok());
    // Renaming a new file over "alias.md" itself would have turned the link into a regular file.
    EXPECT_TRUE(fs::is_symlink(p.docs() / "alias.md"));
    EXPECT_EQ(p.text("real/target.md"), "through the link");

    EXPECT_EQ(error_of([&] { return write_doc(p.root(), "real/..", "x"); }), "missing file name");
    EXPECT_EQ(error_of([&] { return write_doc(p.root(), "real", "x"); }), "write failed: Is a directory (os error 21)");
    EXPECT_EQ(error_of([&] { return read_doc(p.root(), "real"); }), "read failed: Is a directory (os error 21)");
    // 0xE9 opens a three-byte UTF-8 sequence that the text does not continue.
    p.page("latin1.md", "caf\xE9");
    EXPECT_EQ(error_of([&] { return read_doc(p.root(), "latin1.md"); }), "read failed: stream did not contain valid UTF-8");
    EXPECT_TRUE(with_temp_names(p.tree()).empty());
}

TEST(ReadWriteDoc, AWriteThatFailsPartWayLeavesTheOldPageIntact) {
    DocsProject p;
    // 111 bytes, well under the 4096 limit below, while the new text of 65536 bytes goes over it.
    // The save can therefore start but not finish.
    const std::string old_text = "# Old page\n" + std::string(100, 'o');
    p.page("page.md", old_text);
    // Declared outside the block so that the checks run after the size limit has gone out of
    // scope.
    std::string err;
    {
        test::FileSizeLimit limit(4096);
        err = error_of([&] { return write_doc(p.root(), "page.md", std::string(64 * 1024, 'n')); });
    }

    EXPECT_EQ(err, "write failed: File too large (os error 27)");
    EXPECT_EQ(p.text("page.md"), old_text);
    EXPECT_EQ(p.tree(), (std::set<std::string>{"page.md"}));  // no temporary file behind
}

// Runs `f` in a child process as the user "nobody" (we may be root, who may write anything)
// and answers what it returned, or why it could not run.
std::string as_nobody(const std::function<std::string()>& f) {
    // The child writes its answer to fds[1] and the parent reads it from fds[0].
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // Sent back unchanged if a step of the user change fails, so the caller's comparison fails
        // with a reason.
        std::string out = "cannot become nobody";
        // The order matters: groups and group id can be changed only while the process is still
        // root, so the user id goes last.
        if (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0) out = f();
        (void)!::write(fds[1], out.data(), out.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buf[256];
    // Reads until end of file, which arrives only once no process holds the write end; hence the
    // parent closes its own copy first.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    ::close(fds[0]);
    // The child is collected after the pipe is drained. Waiting first could hang on an answer
    // larger than the pipe can hold.
    int status;
    ::waitpid(pid, &status, 0);
    return out;
}

// Tells a file written in place, which keeps its number, from one replaced by a new file. The
// zeroed struct makes the answer 0 when stat fails.
ino_t inode(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_ino;
}

// Saving must work wherever the user could edit the file, and change nothing else about it.
TEST(ReadWriteDoc, SavesKeepWhatTheUserReliesOnAboutTheFile) {
    DocsProject p;
    const std::string docs = p.docs().string();

    // A name as long as the folder allows: the temporary file must still fit.
    const std::string long_name = std::string(252, 'n') + ".md";
    p.page(long_name, "old");
    EXPECT_EQ(error_of([&] { return write_doc(p.root(), long_name, "new"); }), "");
    EXPECT_EQ(p.text(long_name), "new");

    // Every name of a page with several hard links sees the new text.
    p.page("linked.md", "old");
    // Replacing the page by rename would leave this second name on the old text, so the shared
    // inode must be written itself.
    fs::create_hard_link(p.docs() / "linked.md", p.t / "elsewhere.md");
    EXPECT_EQ(error_of([&] { return write_doc(p.root(), "linked.md", "new"); }), "");
    EXPECT_EQ(test::read_file(p.t / "elsewhere.md"), "new");
    EXPECT_EQ(inode(p.docs() / "linked.md"), inode(p.t / "elsewhere.md"));

    // A page marked read-only is not overwritten, not even by root.
    p.page("read-only.md", "old");
    // The kernel lets root write despite mode 0444, so this refusal has to come from looking at
    // the mode.
    ASSERT_EQ(::chmod((p.docs() / "read-only.md").c_str(), 0444), 0);
    EXPECT_EQ(error_of([&] { return write_doc(p.root(), "read-only.md", "new"); }),
              "write failed: Permission denied (os error 13)");
    EXPECT_EQ(p.text("read-only.md"), "old");

    // Skipping leaves the test here, after the cases that work for any user. The rest needs root
    // to change owners and user ids.
    if (::geteuid() != 0) GTEST_SKIP() << "the cases below need another user to write as";
    ASSERT_EQ(::chmod(p.t.root().c_str(), 0755), 0);  // nobody may reach the project

    // nobody's page in a folder only root may add to: written in place.
    p.folder("locked");
    p.page("locked/mine.md", "old");
    ASSERT_EQ(::chown((p.docs() / "locked/mine.md").c_str(), 65534, 65534), 0);
    // In this folder nobody can neither create a temporary file nor rename one, but may open the
    // page for writing. The same inode afterwards shows that this way was taken.
    const ino_t before = inode(p.docs() / "locked/mine.md");
    EXPECT_EQ(as_nobody([&] { return error_of([&] { return write_doc(p.root(), "locked/mine.md", "new"); }); }), "");
    EXPECT_EQ(p.text("locked/mine.md"), "new");
    EXPECT_EQ(inode(p.docs() / "locked/mine.md"), before);

    // root's page that nobody may write through the group, in nobody's folder: the owner stays.
    p.folder("shared");
    ASSERT_EQ(::chown((p.docs() / "shared").c_str(), 65534, 65534), 0);
    p.page("shared/roots.md", "old");
    // Owner root, group 65534: nobody gets write access through the group bits of 0664. A
    // replacement file would belong to nobody, who cannot give it to root, so the owner check
    // below tells the two ways apart.
    ASSERT_EQ(::chown((p.docs() / "shared/roots.md").c_str(), 0, 65534), 0);
    ASSERT_EQ(::chmod((p.docs() / "shared/roots.md").c_str(), 0664), 0);
    EXPECT_EQ(as_nobody([&] { return error_of([&] { return write_doc(p.root(), "shared/roots.md", "new"); }); }), "");
    EXPECT_EQ(p.text("shared/roots.md"), "new");
    struct stat st {};
    ASSERT_EQ(::stat((p.docs() / "shared/roots.md").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0664u);

    // And nobody's read-only page is refused.
    p.page("shared/theirs.md", "old");
    // Here nobody falls under "others", who may only read with 0644. Owning the folder would still
    // allow a rename over the page, so the page's own permissions must decide.
    ASSERT_EQ(::chown((p.docs() / "shared/theirs.md").c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod((p.docs() / "shared/theirs.md").c_str(), 0644), 0);
    EXPECT_EQ(as_nobody([&] { return error_of([&] { return write_doc(p.root(), "shared/theirs.md", "new"); }); }),
              "write failed: Permission denied (os error 13)");
    EXPECT_EQ(p.text("shared/theirs.md"), "old");
    EXPECT_TRUE(with_temp_names(p.tree()).empty());
}

TEST(RevealPath, StartsXdgOpenWithThePathAsOneArgument) {
    DocsProject p;
    EXPECT_EQ(error_of([] { return reveal_path("/no/such"); }), "path does not exist: /no/such");

    // A stand-in xdg-open on PATH records its arguments, one per line.
    const fs::path bin = p.t.mkdir("bin");
    const fs::path log = p.t / "args.log";
    // The log is written under another name and then moved, so once it exists under its final name
    // it is complete.
    p.t.write("bin/xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + log.string() +
                                  ".part\nmv " + log.string() + ".part " + log.string() + "\n");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    // A shell would split this name at the spaces and semicolon and run the part in $( ).
    const fs::path odd = p.t.mkdir("folder with spaces; $(touch pwned)");
    std::string err;
    {
        const char* path = ::getenv("PATH");
        test::EnvGuard env;
        env.set("PATH", bin.string() + ":" + (path ? path : ""));
        err = error_of([&] { return reveal_path(odd.string()); });
    }
    ASSERT_EQ(err, "");
    // The script runs on its own and may finish after reveal_path returns, so the test polls for
    // up to 200 × 10 ms, about two seconds.
    for (int i = 0; i < 200 && !fs::exists(log); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // One line means one argument: a split path would have given several.
    EXPECT_EQ(test::read_file(log), odd.string() + "\n");
    EXPECT_FALSE(fs::exists(p.t / "pwned"));
}

}  // namespace
}  // namespace docs
