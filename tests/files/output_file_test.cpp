// The one writer of every output: what it leaves behind when a write fails on the way, and what
// it does to targets that are no plain file (links, devices, FIFOs, read-only files).

#include "files/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "files/file_identity.h"
#include "files/input_file.h"
#include "sync_failure.h"
#include "write_failures.h"

namespace torvanel {
namespace {

namespace fs = std::filesystem;

// Bytes are read untranslated and links are followed. A file that cannot be opened yields an empty
// string, just like an empty file, so only a comparison with non-empty text proves that the file
// is there.
std::string Content(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Uses lstat rather than stat, so a link reports itself and not its target; the S_ISLNK checks
// depend on that. If the call fails, the failure is recorded, the zeroed info gives mode 0 and the
// test goes on.
mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0);
    return info.st_mode;
}

using test::FileSizeLimit;
using test::SmallDisk;

// Gives each test a fresh folder of its own, so that Names() can be compared with a complete list
// and a stray file of any name is noticed.
class OutputFileTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, so the pattern must be a writable string, and
        // m_folder may take it only afterwards.
        std::string pattern = (fs::temp_directory_path() / "torvanel-output-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    // remove_all deletes links themselves without following them, so the dangling and looping
    // links of the tests go too.
    void TearDown() override { fs::remove_all(m_folder); }

    std::string Path(const std::string& name) const { return (m_folder / name).string(); }
    void Put(const std::string& name, const std::string& content) const {
        std::ofstream(m_folder / name, std::ios::binary) << content;
    }
    // Lists hidden entries as well, which is how a leftover temporary file would show whatever its
    // name. Subfolders are not entered. The directory's order is unspecified, hence the sort
    // before comparing.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_folder;
};

// A failure at any step leaves the old file whole and no temporary file beside it.
TEST_F(OutputFileTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    Put("design.json", "old design");
    const std::string big(100000, 'x');
    int error = 0;
    {
        // The 100000 bytes pass the 4096 limit, so the failure comes while content is being
        // written, not when the file is opened. The block ends the limit before the checks and the
        // later write that must succeed.
        const FileSizeLimit limit(4096);
        EXPECT_FALSE(WriteOutputFile(Path("design.json"), big, error));
        // The same failure without an old file: nothing may appear under the new name. This call
        // also sets the error value that is checked after the block.
        EXPECT_FALSE(WriteOutputFile(Path("new.csv"), big, error));
    }
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(Names(), std::vector<std::string>{"design.json"});
    EXPECT_EQ(Content(m_folder / "design.json"), "old design");
    // The same content goes through once the limit is lifted, which shows that the limit alone
    // caused the failures.
    EXPECT_TRUE(WriteOutputFile(Path("design.json"), big, error));
    EXPECT_EQ(Content(m_folder / "design.json"), big);
}

// The disk really full: a small tmpfs, where the test may mount one (as root, outside a
// container that forbids it).
TEST_F(OutputFileTest, AFullDiskSaysSoAndKeepsTheOldFile) {
    // Mounted before Put, because a mount hides what the folder held until then. The object dies
    // with the test body, so the disk is detached before TearDown removes the folder.
    const SmallDisk disk(m_folder.string(), "64k");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    Put("design.json", "old design");
    int error = 0;
    EXPECT_FALSE(WriteOutputFile(Path("design.json"), std::string(200000, 'x'), error));
    EXPECT_EQ(error, ENOSPC);
    EXPECT_EQ(WriteFailureReason(Path("design.json"), error),
              "auf dem Datenträger ist nicht genug Platz");
    EXPECT_EQ(Names(), std::vector<std::string>{"design.json"});
    EXPECT_EQ(Content(m_folder / "design.json"), "old design");
}

// Written is not yet on the disk: a sync that fails (a failing disk, a network file system that
// lost the data) fails the write like a full disk, before the old file is replaced; and the
// content is synced whole before the rename puts it in place.
TEST_F(OutputFileTest, AFailedSyncLeavesTheOldFileAndNoTemporaryFile) {
    Put("design.json", "old design");
    int error = 0;
    {
        const test::SyncFailure failure(EIO);
        EXPECT_FALSE(WriteOutputFile(Path("design.json"), "new design", error));
        EXPECT_EQ(error, EIO);
        EXPECT_FALSE(WriteOutputFile(Path("new.csv"), "a,b", error));
    }
    EXPECT_EQ(WriteFailureReason(Path("design.json"), EIO),
              "der Datenträger meldet einen Ein-/Ausgabefehler");
    EXPECT_EQ(Names(), std::vector<std::string>{"design.json"});
    EXPECT_EQ(Content(m_folder / "design.json"), "old design");

    test::ResetSyncRecord();
    OutputFile file(Path("design.json"));
    ASSERT_TRUE(file.Stage("new design"));
    EXPECT_EQ(test::SyncsSeen().regularFileSyncs, 1);
    EXPECT_EQ(test::SyncsSeen().lastSyncedSize,
              static_cast<off_t>(std::string("new design").size()));
    EXPECT_EQ(Content(m_folder / "design.json"), "old design");
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(Content(m_folder / "design.json"), "new design");
}

// Goes through both ends of a staged file: destroyed without Commit, it must take its temporary
// file with it and leave the target alone; committed, it must replace the content and leave no
// second file.
TEST_F(OutputFileTest, StagedContentAppearsOnlyOnCommit) {
    Put("page.svg", "old");
    {
        OutputFile file(Path("page.svg"));
        ASSERT_TRUE(file.Stage("new"));
        // The temporary file has to be in the target's own folder: a rename cannot cross file
        // systems, and the system's temporary folder may be on another one.
        EXPECT_EQ(fs::path(file.temporaryPath()).parent_path(), m_folder);
        EXPECT_EQ(Content(m_folder / "page.svg"), "old");
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"page.svg"});
    OutputFile file(Path("page.svg"));
    ASSERT_TRUE(file.Stage("new"));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(Names(), std::vector<std::string>{"page.svg"});
    EXPECT_EQ(Content(m_folder / "page.svg"), "new");
}

// Sets the mode with chmod, since the umask would alter one given at creation. 0600 is narrower
// than what a new file usually gets, and 0755 has execute bits that a plainly created file lacks,
// so a replacement with default permissions would fail. The mask 07777 drops the file type from
// the mode.
TEST_F(OutputFileTest, AnExistingFileKeepsItsPermissions) {
    for (const mode_t mode : {0600, 0640, 0755}) {
        Put("out.csv", "old");
        ASSERT_EQ(::chmod(Path("out.csv").c_str(), mode), 0);
        int error = 0;
        ASSERT_TRUE(WriteOutputFile(Path("out.csv"), "new", error));
        EXPECT_EQ(ModeOf(m_folder / "out.csv") & 07777, mode);
    }
}

// Without the right to change it, a read-only file is refused; the superuser's write keeps it
// read-only.
TEST_F(OutputFileTest, AReadOnlyFileIsRefusedOrStaysReadOnly) {
    Put("out.csv", "old");
    ASSERT_EQ(::chmod(Path("out.csv").c_str(), 0444), 0);
    int error = 0;
    // The kernel does not hold the superuser to the permission bits, so the expected outcome
    // depends on who runs the test.
    if (::geteuid() == 0) {
        EXPECT_TRUE(WriteOutputFile(Path("out.csv"), "new", error));
        EXPECT_EQ(ModeOf(m_folder / "out.csv") & 07777, 0444u);
    } else {
        EXPECT_FALSE(WriteOutputFile(Path("out.csv"), "new", error));
        EXPECT_EQ(WriteFailureReason(Path("out.csv"), error), "die Datei ist schreibgeschützt");
        EXPECT_EQ(Content(m_folder / "out.csv"), "old");
    }
}

// Link targets are relative to the link's own folder: chain.csv leads over link.csv to
// real/out.csv, and dangling.csv names real/new.csv, which does not exist yet and must be made
// there. The 0600 of the final target has to survive, and no link may turn into a plain file.
TEST_F(OutputFileTest, ALinkIsFollowedAndStaysALink) {
    fs::create_directory(m_folder / "real");
    Put("real/out.csv", "old");
    ASSERT_EQ(::chmod(Path("real/out.csv").c_str(), 0600), 0);
    fs::create_symlink("real/out.csv", m_folder / "link.csv");
    fs::create_symlink("link.csv", m_folder / "chain.csv");
    fs::create_symlink("real/new.csv", m_folder / "dangling.csv");
    int error = 0;
    ASSERT_TRUE(WriteOutputFile(Path("chain.csv"), "new", error));
    ASSERT_TRUE(WriteOutputFile(Path("dangling.csv"), "made", error));
    EXPECT_TRUE(S_ISLNK(ModeOf(m_folder / "link.csv")));
    EXPECT_TRUE(S_ISLNK(ModeOf(m_folder / "chain.csv")));
    EXPECT_TRUE(S_ISLNK(ModeOf(m_folder / "dangling.csv")));
    EXPECT_EQ(Content(m_folder / "real/out.csv"), "new");
    EXPECT_EQ(ModeOf(m_folder / "real/out.csv") & 07777, 0600u);
    EXPECT_EQ(Content(m_folder / "real/new.csv"), "made");

    // Two links that point at each other never reach a file, so resolving them must end with an
    // error instead of running on.
    fs::create_symlink("loop-b", m_folder / "loop-a");
    fs::create_symlink("loop-a", m_folder / "loop-b");
    EXPECT_FALSE(WriteOutputFile(Path("loop-a"), "x", error));
    EXPECT_EQ(error, ELOOP);
}

// A device or FIFO is written into and stays what it is; one that cannot take the output fails.
TEST_F(OutputFileTest, DevicesAndFifosAreWrittenIntoNeverReplaced) {
    int error = 0;
    EXPECT_TRUE(WriteOutputFile("/dev/null", "page", error));
    // /dev/full accepts being opened but fails each write with ENOSPC. Had it been replaced by a
    // regular file, the S_ISCHR check below would fail.
    EXPECT_FALSE(WriteOutputFile("/dev/full", "page", error));
    EXPECT_EQ(error, ENOSPC);
    EXPECT_TRUE(S_ISCHR(ModeOf("/dev/full")));

    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    // Nobody reads: refused at once rather than waited for.
    EXPECT_FALSE(WriteOutputFile(Path("pipe"), "page", error));
    // ENXIO is what a non-blocking open for writing returns on a FIFO that has no reader.
    EXPECT_EQ(error, ENXIO);
    // Filled by the reader thread and looked at only after join(), which orders the two accesses
    // without a lock.
    std::string received;
    std::thread reader([&] {
        // Waits for the writer, as a reader at the other end of a pipe does.
        std::ifstream in(Path("pipe"), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        received = out.str();
    });
    bool written = false;
    // Until the thread has reached its open, the writer is still refused, so the write is retried
    // every 10 ms, up to 500 times or about five seconds.
    for (int attempt = 0; attempt < 500 && !written; ++attempt) {
        written = WriteOutputFile(Path("pipe"), "page", error);
        if (!written) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    reader.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(received, "page");
    EXPECT_TRUE(S_ISFIFO(ModeOf(m_folder / "pipe")));
    EXPECT_EQ(Names(), std::vector<std::string>{"pipe"});
}

// The three cases fail at different places: the parent is missing, the parent is a file, or the
// target itself is a folder. The first two reasons must name the parent, not the output, so the
// reason needs the path as well as the error number.
TEST_F(OutputFileTest, ReasonsNameWhatIsWrong) {
    Put("file.txt", "x");
    fs::create_directory(m_folder / "folder");
    struct Case {
        std::string name;
        std::string reason;
    };
    const Case cases[] = {
        {"missing/out.csv", "der Ordner „" + Path("missing") + "“ existiert nicht"},
        {"file.txt/out.csv", "„" + Path("file.txt") + "“ ist kein Ordner"},
        {"folder", "unter diesem Namen steht ein Ordner"},
    };
    for (const Case& c : cases) {
        int error = 0;
        EXPECT_FALSE(WriteOutputFile(Path(c.name), "x", error)) << c.name;
        EXPECT_EQ(WriteFailureReason(Path(c.name), error), c.reason);
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"file.txt", "folder"}));
}

// Links and hard links give one file several names, and all of them must compare equal, while
// different files must not. This has to work for names without a file too, where there is no inode
// to compare.
TEST_F(OutputFileTest, IdentityComparesFilesNotNames) {
    Put("a.json", "a");
    Put("b.json", "b");
    fs::create_symlink("a.json", m_folder / "link.json");
    fs::create_hard_link(m_folder / "a.json", m_folder / "hard.json");
    fs::create_symlink("later.png", m_folder / "to-later.png");
    const auto same = [&](const std::string& x, const std::string& y) {
        return FileIdentity::Of(x).SameAs(FileIdentity::Of(y));
    };
    EXPECT_TRUE(same(Path("a.json"), Path("./a.json")));
    EXPECT_TRUE(same(Path("a.json"), Path("link.json")));
    EXPECT_TRUE(same(Path("a.json"), Path("hard.json")));
    EXPECT_FALSE(same(Path("a.json"), Path("b.json")));
    // Names of files still to be made.
    EXPECT_TRUE(same(Path("new.png"), Path("b.json/../new.png")));
    // The link's target does not exist yet, but writing through either name would make the same
    // file.
    EXPECT_TRUE(same(Path("later.png"), Path("to-later.png")));
    EXPECT_FALSE(same(Path("new.png"), Path("new.svg")));
    EXPECT_FALSE(same(Path("new.png"), Path("a.json")));
}

// Without a write in between, two stamps of one file must be equal; otherwise an untouched file
// would look changed. A missing file gives a stamp with exists false.
TEST_F(OutputFileTest, StampSeesAnotherProgramsWrite) {
    Put("design.json", "one");
    const FileStamp before = FileStamp::Of(Path("design.json"));
    EXPECT_TRUE(before.exists);
    EXPECT_EQ(FileStamp::Of(Path("design.json")), before);
    // Same size, written in place: only the time tells. The kernel's clock for file times
    // advances in ticks of a few milliseconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    std::ofstream(m_folder / "design.json", std::ios::binary) << "two";
    EXPECT_NE(FileStamp::Of(Path("design.json")), before);
    EXPECT_FALSE(FileStamp::Of(Path("none.json")).exists);
}

// With a bound of 1000, the file of 1001 bytes is the smallest that must be refused. /dev/zero
// appears twice: RegularOnly turns it away for its type, while AnyReadable reads it and has to
// stop at the bound.
TEST_F(OutputFileTest, ReadsAreBoundedAndTheWindowsOnlyRegular) {
    Put("design.json", "{}");
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    fs::create_directory(m_folder / "folder");
    Put("large.json", std::string(1001, ' '));
    struct Case {
        std::string path;
        InputKind kind;
        ReadStatus status;
    };
    const Case cases[] = {
        {Path("design.json"), InputKind::RegularOnly, ReadStatus::Ok},
        // Would wait for a writer forever.
        {Path("pipe"), InputKind::RegularOnly, ReadStatus::NotRegular},
        {"/dev/zero", InputKind::RegularOnly, ReadStatus::NotRegular},
        {Path("folder"), InputKind::AnyReadable, ReadStatus::IsFolder},
        {Path("large.json"), InputKind::AnyReadable, ReadStatus::TooLarge},
        // Endless: stops one byte past the bound.
        {"/dev/zero", InputKind::AnyReadable, ReadStatus::TooLarge},
        {Path("none.json"), InputKind::AnyReadable, ReadStatus::SystemError},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadInputFile(c.path, 1000, c.kind).status, c.status) << c.path;
    }
    EXPECT_EQ(ReadInputFile(Path("design.json"), 1000, InputKind::RegularOnly).text, "{}");
}

}  // namespace
}  // namespace torvanel
