// Stored preferences across restarts and failed writes; text resources by plain name.
#include "platform/storage/prefs.h"
#include "platform/storage/resources.h"
#include "platform/util/log.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

namespace polyx::test {
namespace {

namespace fs = std::filesystem;

// Owns a new directory for one test and deletes it with all its contents at the end of the scope,
// so declare it before whatever uses its files.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the six X characters in place, so it needs a writable string of its own;
    // the finished name is then copied into path_.
    std::string tmpl = (fs::temp_directory_path() / "polyx-engine-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    // With an error_code the removal reports failure without throwing, which matters in a
    // destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Binary mode keeps line ends such as \r\n as given. The temporary stream closes at the end of the
// statement, so the file is complete when the function returns.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Both fragments must be in the same entry, and that entry must have the level Error.
bool HasErrorWith(const Log& log, const std::string& a, const std::string& b) {
  for (const auto& e : log.entries())
    if (e.level == Log::Level::Error && e.message.find(a) != std::string::npos && e.message.find(b) != std::string::npos)
      return true;
  return false;
}

TEST(Prefs, ValuesSurviveARestart) {
  TempDir dir;
  Log log;
  {
    Prefs p(dir / "prefs.txt", &log);
    ASSERT_TRUE(p.Load());
    EXPECT_EQ(p.GetInt("hiscore", 42), 42) << "the default when the key is missing";
    p.SetInt("hiscore", 1234);
    p.SetInt("level", -7);
    p.SetInt("sfx.on", 0);
    p.SetInt("gone", 1);
    p.DeleteKey("gone");
    ASSERT_TRUE(p.Flush());
  }
  Prefs q(dir / "prefs.txt", &log);
  ASSERT_TRUE(q.Load());
  // Comparing the whole map also proves that the deleted key left nothing behind and that zero and
  // negative values survive.
  EXPECT_EQ(q.values(), (std::map<std::string, int>{{"hiscore", 1234}, {"level", -7}, {"sfx.on", 0}}));
  EXPECT_TRUE(log.entries().empty());
}

TEST(Prefs, MalformedLinesAreSkippedWithAnErrorNamingTheLine) {
  TempDir dir;
  WriteText(dir / "prefs.txt", "good=1\nno equals here\nbad key=2\nnum=abc\nhuge=99999999999\n# note\n\nok=3\r\n");
  Log log;
  Prefs p(dir / "prefs.txt", &log);
  // Load still succeeds when some lines are bad; the loss is reported through the log and
  // loadProblem().
  EXPECT_TRUE(p.Load());
  EXPECT_EQ(p.values(), (std::map<std::string, int>{{"good", 1}, {"ok", 3}}));
  for (const char* line : {"line 2", "line 3", "line 4", "line 5"}) EXPECT_TRUE(HasErrorWith(log, "prefs.txt", line)) << line;
  EXPECT_FALSE(HasErrorWith(log, "prefs.txt", "line 6"));
  // The file as it was is kept aside, and the good lines go back into a fresh one.
  EXPECT_EQ(ReadText(dir / "prefs.txt.bad"), "good=1\nno equals here\nbad key=2\nnum=abc\nhuge=99999999999\n# note\n\nok=3\r\n");
  EXPECT_NE(p.loadProblem().find("prefs.txt.bad"), std::string::npos) << p.loadProblem();
  ASSERT_TRUE(p.Flush());
  Prefs q(dir / "prefs.txt", &log);
  EXPECT_TRUE(q.Load());
  EXPECT_EQ(q.values(), p.values());
  // The rewritten file holds only good lines, so the second load has nothing to report.
  EXPECT_TRUE(q.loadProblem().empty());
}

TEST(Prefs, AFileThatCannotBeSetAsideIsNeverWrittenOver) {
  TempDir dir;
  // 2 << 20 is 2,097,152 bytes, all on one line without an equals sign.
  const std::string junk(2 << 20, 'x');
  WriteText(dir / "prefs.txt", junk);
  // With the last numbered name already taken, the unreadable file has nowhere to be moved.
  WriteText(dir / "prefs.txt.bad.999999999", "the last name there is");
  Log log;
  Prefs p(dir / "prefs.txt", &log);
  EXPECT_FALSE(p.Load());
  EXPECT_TRUE(p.values().empty());
  EXPECT_NE(p.loadProblem().find("will not be saved over"), std::string::npos) << p.loadProblem();
  p.SetInt("musicON", 0);
  // The failed Load has a lasting effect: even with a new value waiting, Flush refuses and leaves
  // the file as it was.
  EXPECT_FALSE(p.Flush());
  EXPECT_TRUE(log.HasError("preferences not saved"));
  EXPECT_EQ(ReadText(dir / "prefs.txt"), junk);
}

TEST(Prefs, KeysThatCannotBeStoredAreRefused) {
  // A key must read back as itself: nothing set may come back as some other key.
  TempDir dir;
  Log log;
  {
    Prefs p(dir / "prefs.txt", &log);
    p.SetInt("ok", 1);
    // Written out, the first key would become two lines, the second reading hiscore=99999. "x=y"
    // could come back as x, and "#comment" would be taken for a note.
    for (const char* bad : {"a\nhiscore", "x=y", "", "with space", "#comment"}) p.SetInt(bad, 99999);
    EXPECT_EQ(p.values().size(), 1u);
    EXPECT_TRUE(log.HasError("key"));
    ASSERT_TRUE(p.Flush());
  }
  Prefs q(dir / "prefs.txt", &log);
  q.Load();
  EXPECT_EQ(q.values(), (std::map<std::string, int>{{"ok", 1}}));
}

TEST(Prefs, LeftoverTemporaryFileDoesNotDisturbTheStore) {
  TempDir dir;
  {
    // The log is optional; this store is made without one.
    Prefs p(dir / "prefs.txt");
    p.SetInt("coins", 5);
    ASSERT_TRUE(p.Flush());
  }
  // What a crash in the middle of a write leaves behind.
  WriteText(dir / "prefs.txt.tmp.1234.0", "coins=99\ntrunc");
  Prefs q(dir / "prefs.txt");
  q.Load();
  // The value 99 in the leftover file is ignored. The save that follows must also work with that
  // file still in place.
  EXPECT_EQ(q.GetInt("coins"), 5);
  q.SetInt("coins", 6);
  EXPECT_TRUE(q.Flush());
  Prefs r(dir / "prefs.txt");
  r.Load();
  EXPECT_EQ(r.GetInt("coins"), 6);
}

// Limits the size of files this process may write, so that a write fails half way.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    // Going over the limit raises SIGXFSZ, which by default ends the process. It is ignored before
    // the limit is lowered, so that the write returns an error instead.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit changes. The hard limit stays as it was, so the destructor may raise the
    // soft one again without special rights.
    rlimit r = old_;
    r.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &r);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    // Restored after the limit, so the default action is not back in force while the low limit
    // still applies.
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

TEST(Prefs, FailedWriteKeepsTheOldValuesAndIsRetried) {
  TempDir dir;
  const std::string path = dir / "prefs.txt";
  Log log;
  Prefs p(path, &log);
  p.SetInt("coins", 5);
  ASSERT_TRUE(p.Flush());
  const std::string before = ReadText(path);

  // 200 more entries need far more than the 16 bytes allowed below, so the write is sure to break
  // off.
  for (int i = 0; i < 200; ++i) p.SetInt("key" + std::to_string(i), i);
  {
    // The limit holds for the whole process, so the block covers Flush alone; other file output in
    // that time could fail too.
    FileSizeLimit limit(16);  // the disk fills up during the write
    EXPECT_FALSE(p.Flush());
  }
  EXPECT_TRUE(log.HasError("preferences"));
  EXPECT_EQ(ReadText(path), before);
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename(), "prefs.txt") << "no temporary file is left";
  Prefs old(path);
  old.Load();
  EXPECT_EQ(old.values(), (std::map<std::string, int>{{"coins", 5}}));

  // The next flush tries again and succeeds.
  EXPECT_TRUE(p.Flush());
  Prefs now(path);
  now.Load();
  // The values from before the failure are still waiting in memory, and this one was the last set,
  // so no new Set call is needed for the retry.
  EXPECT_EQ(now.GetInt("key199"), 199);
}

TEST(Prefs, WriteThatCannotReplaceTheTargetFailsCleanly) {
  TempDir dir;
  const std::string path = dir / "prefs.txt";
  // A file cannot be renamed over a directory, so the save fails at its target.
  fs::create_directory(path);  // something that is no file stands where the store goes
  Log log;
  Prefs p(path, &log);
  EXPECT_FALSE(p.Load()) << "there is something at the path, and it cannot be read";
  EXPECT_TRUE(log.HasError("prefs.txt"));
  p.SetInt("coins", 5);
  EXPECT_FALSE(p.Flush());
  EXPECT_TRUE(log.HasError("cannot save preferences"));
  EXPECT_EQ(p.GetInt("coins"), 5) << "the value stays in memory";
  // fs::remove deletes a directory only when it is empty, so this also relies on the failed save
  // having put nothing inside.
  fs::remove(path);
  EXPECT_TRUE(p.Flush()) << "still dirty, so the next flush writes it";
  Prefs q(path);
  q.Load();
  EXPECT_EQ(q.GetInt("coins"), 5);
}

// Without a path there is no file to write, yet Flush reports success, so callers need no special
// case.
TEST(Prefs, EmptyPathKeepsTheStoreInMemory) {
  Prefs p;
  p.SetInt("a", 1);
  EXPECT_TRUE(p.Flush());
  EXPECT_EQ(p.GetInt("a"), 1);
}

// Text is looked up in assets/text and in the levels folder. The secret.txt in assets lies one
// step above the text folder, so "../secret" would reach it if paths were followed.
TEST(Resources, LoadsPlainNamesAndRefusesPaths) {
  TempDir assets, levels;
  fs::create_directories(assets / "text");
  WriteText(assets / "text/credits.txt", "thanks");
  WriteText(levels / "level001.txt", "L1");
  WriteText(assets / "secret.txt", "no");
  WriteText(levels / "secret.txt", "no");
  Resources r(assets.path(), levels.path());

  EXPECT_EQ(r.LoadText("credits"), "thanks");
  EXPECT_EQ(r.LoadText("level001"), "L1");
  EXPECT_EQ(r.LoadText("level002"), std::nullopt);
  // A name must match in full; the start of "credits" is not enough.
  EXPECT_EQ(r.LoadText("credit"), std::nullopt);

  // The explicit length, 11 characters plus the NUL, keeps the NUL inside the string; without it
  // the string would end before it.
  const std::string nul("credits.txt\0", 12);  // the C library would stop at the NUL
  for (const std::string& bad : {std::string("../secret"), std::string("text/../../secret"), std::string(".."),
                                 std::string("a/b"), std::string("/etc/passwd"), std::string("..\\secret"),
                                 std::string("level001/../../secret"), nul, std::string(65, 'a'), std::string()})
    EXPECT_EQ(r.LoadText(bad), std::nullopt) << bad;

  // Default levels folder: assets/levels.
  fs::create_directories(assets / "levels");
  WriteText(assets / "levels/level003.txt", "L3");
  EXPECT_EQ(Resources(assets.path()).LoadText("level003"), "L3");
}

}  // namespace
}  // namespace polyx::test
