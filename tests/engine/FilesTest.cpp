/*
 * Checks path joining and splitting as plain text work, then file and directory operations inside
 * temporary folders. The failure tests pin the exception types, which tell a missing file, a
 * missing folder and a refused access apart. The atomic write tests look at the target and at its
 * neighbour with ".tmp" added, and one of them lowers the file-size limit of the process to force
 * a write error.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <string>

#include "engine/core/Exceptions.h"
#include "engine/core/Files.h"
#include "tests/support/TestEngine.h"

using namespace engine;

TEST(PathTest, CombineAndNamesFollowThePlatformRules) {
  struct Case {
    const char* a;
    const char* b;
    const char* joined;
  };
  // Joining adds a slash only where one is lacking and leaves ".." segments unresolved. A rooted
  // second part replaces the first, and an empty part gives back the other one unchanged.
  const Case cases[] = {
      {"/p/uasset/aa/bundles", "..", "/p/uasset/aa/bundles/.."},
      {"/p/uasset/aa/bundles", "../../localVersionId.txt",
       "/p/uasset/aa/bundles/../../localVersionId.txt"},
      {"/p/", "vd", "/p/vd"},
      {"/p", "/abs", "/abs"},
      {"", "rel", "rel"},
      {"/p", "", "/p"},
      {"jar:file:///data/app.apk!/assets", "csharpdll.bundle",
       "jar:file:///data/app.apk!/assets/csharpdll.bundle"},
  };
  for (const Case& c : cases) EXPECT_EQ(Path::Combine(c.a, c.b), c.joined) << c.a << " + " << c.b;
  EXPECT_EQ(Path::Combine("/p", "uasset", "..", "csharpdll.bundle"),
            "/p/uasset/../csharpdll.bundle");
  EXPECT_EQ(Path::GetFileName("/a/b/c.bundle"), "c.bundle");
  EXPECT_EQ(Path::GetFileName("c.bundle"), "c.bundle");
  // Only the last extension is cut, so "b.c.bundle" becomes "b.c".
  EXPECT_EQ(Path::GetFileNameWithoutExtension("/a/b.c.bundle"), "b.c");
  EXPECT_EQ(Path::GetExtension("/a/b.bundle"), ".bundle");
  // The dot belongs to the folder name, so the file "c" has no extension.
  EXPECT_EQ(Path::GetExtension("/a.b/c"), "");
  EXPECT_EQ(Path::GetDirectoryName("/a/b/c.txt"), "/a/b");
  // A file directly under the root has "/" as its folder, while a bare name has an empty one.
  EXPECT_EQ(Path::GetDirectoryName("/c.txt"), "/");
  EXPECT_EQ(Path::GetDirectoryName("c.txt"), "");
}

TEST(FilesTest, ReadWriteMoveReplaceAndListing) {
  testing_support::TempDir dir;
  std::string a = dir / "a.txt", b = dir / "b.txt";
  // Three bytes of UTF-8 byte-order mark and five of "hello" make the 8 bytes that ReadAllBytes
  // and Length report below. The last escape ends at BF because "h" is not a hex digit.
  File::WriteAllText(a, "\xEF\xBB\xBFhello");
  EXPECT_EQ(File::ReadAllText(a), "hello");  // the byte-order mark is dropped
  EXPECT_EQ(File::ReadAllBytes(a).size(), 8u);
  EXPECT_EQ(File::Length(a), 8);

  File::WriteAllText(b, "other");
  EXPECT_THROW(File::Move(a, b), IOException);  // the destination exists
  EXPECT_EQ(File::ReadAllText(b), "other");
  // Unlike Move, Replace overwrites an existing destination, and it uses up the source.
  File::Replace(a, b);
  EXPECT_FALSE(File::Exists(a));
  EXPECT_EQ(File::ReadAllText(b), "hello");
  File::Move(b, a);
  EXPECT_TRUE(File::Exists(a));

  Directory::CreateDirectory(dir / "sub/deeper");
  File::WriteAllText(dir / "sub/z.txt", "z");
  File::WriteAllText(dir / "sub/deeper/hidden.txt", "x");
  // Listings do not descend and keep files and folders apart, so neither "sub" nor the files below
  // it appear here.
  EXPECT_EQ(Directory::GetFiles(dir.Path()), (std::vector<std::string>{dir / "a.txt"}));
  EXPECT_EQ(Directory::GetFiles(dir / "sub"), (std::vector<std::string>{dir / "sub/z.txt"}));
  EXPECT_EQ(Directory::GetDirectories(dir / "sub"), (std::vector<std::string>{dir / "sub/deeper"}));

  // ".." segments are resolved in the text, as the platform does: the folder before them need not
  // exist, and listings keep the caller's text.
  EXPECT_TRUE(File::Exists(dir / "sub/deeper/../z.txt"));
  EXPECT_TRUE(File::Exists(dir / "sub/missing/../z.txt"));
  EXPECT_EQ(Directory::GetFiles(dir / "sub/missing/.."),
            (std::vector<std::string>{dir / "sub/missing/../z.txt"}));
  // The flag asks for a recursive delete, which is needed because "sub" still holds a file and a
  // folder.
  Directory::Delete(dir / "sub", true);
  EXPECT_FALSE(Directory::Exists(dir / "sub"));
  File::Delete(dir / "missing.txt");  // a missing file is fine
}

TEST(FilesTest, FailuresNameThePath) {
  testing_support::TempDir dir;
  try {
    File::ReadAllText(dir / "none.txt");
    FAIL();
  } catch (const FileNotFoundException& e) {
    EXPECT_NE(std::string(e.what()).find(dir / "none.txt"), std::string::npos);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(FullText(e).rfind("FileNotFoundException: ", 0), 0u);
  }
  EXPECT_THROW(File::WriteAllText(dir / "nodir/x.txt", "x"), DirectoryNotFoundException);
  // Deleting a missing file is accepted, as the test above shows, but a missing folder on the way
  // to it is an error.
  EXPECT_THROW(File::Delete(dir / "nodir/x.txt"), DirectoryNotFoundException);
  EXPECT_THROW(Directory::GetFiles(dir / "nodir"), DirectoryNotFoundException);
  EXPECT_THROW(File::Move(dir / "none.txt", dir / "other.txt"), FileNotFoundException);
  // The path names a folder, which exists but cannot be read as a file.
  EXPECT_THROW(File::ReadAllText(dir.Path()), UnauthorizedAccessException);
}

TEST(FilesTest, AtomicWriteLeavesNoTemporaryFile) {
  testing_support::TempDir dir;
  std::string id = dir / "localVersionId.txt";
  File::WriteAllText(id, "100");
  File::WriteAllTextAtomic(id, "101");
  EXPECT_EQ(File::ReadAllText(id), "101");
  EXPECT_FALSE(File::Exists(id + ".tmp"));
}

// A write that fails for lack of room (the file-size limit makes the write fail with EFBIG, as a
// full disk fails it) keeps the old content and takes its temporary file with it, bytes or text.
TEST(FilesTest, AFailedAtomicWriteKeepsTheOldContentAndLeavesNoTemporaryFile) {
  testing_support::TempDir dir;
  // Four times the 64 KiB limit set below, so the write cannot complete.
  const std::string big(256 * 1024, 'x');
  // Lambdas without captures convert to plain function pointers, which lets one loop drive both
  // the text and the bytes variant.
  const struct {
    const char* name;
    void (*write)(const std::string& path, const std::string& text);
  } cases[] = {
      {"text", [](const std::string& p, const std::string& t) { File::WriteAllTextAtomic(p, t); }},
      {"bytes",
       [](const std::string& p, const std::string& t) {
         File::WriteAllBytesAtomic(
             p, std::span(reinterpret_cast<const std::uint8_t*>(t.data()), t.size()));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / (std::string(c.name) + ".json");
    // Written before the limit is lowered, so there is old content to keep.
    File::WriteAllText(path, "old");
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    struct sigaction ignore = {}, previous = {};
    // By default SIGXFSZ ends the process when a write passes the limit. With the signal ignored,
    // the write returns an error that can become an exception.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &previous);
    rlimit small = before;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without privileges.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result goes into a flag so that the checks below run after the limit and the signal
    // action are restored.
    bool threw = false;
    try {
      c.write(path, big);
    } catch (const IOException&) {
      threw = true;
    }
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_TRUE(threw);
    EXPECT_EQ(File::ReadAllText(path), "old");
    EXPECT_FALSE(File::Exists(path + ".tmp"));
  }
}
