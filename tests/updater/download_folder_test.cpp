// The private download folder: what counts as private, its making, and the clean-up of partial
// files a killed download left.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include <QTemporaryDir>

#include "core/download_folder.h"
#include "update_site.h"

namespace zarnx {
namespace {

namespace fs = std::filesystem;

TEST(DownloadFolder, OnlyAFolderOfThisUserAloneCountsAsPrivate) {
  QTemporaryDir dir;
  const fs::path root = dir.path().toStdString();
  const fs::path folder = root / "downloads";
  struct Case {
    const char* what;
    std::function<void()> make;
    bool privateFolder;
  };
  const auto withMode = [&](fs::perms mode) {
    return [=] {
      fs::create_directory(folder);
      fs::permissions(folder, mode, fs::perm_options::replace);
    };
  };
  const Case cases[] = {
      {"missing", [] {}, false},
      {"a plain file", [&] { test::WriteText(folder, "x"); }, false},
      {"a link to a private folder", [&] {
         fs::create_directory(root / "real");
         fs::permissions(root / "real", fs::perms::owner_all, fs::perm_options::replace);
         fs::create_directory_symlink(root / "real", folder);
       }, false},
      {"mode 755", withMode(fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec), false},
      {"mode 770", withMode(fs::perms::owner_all | fs::perms::group_all), false},
      {"mode 703", withMode(fs::perms::owner_all | fs::perms::others_write | fs::perms::others_exec), false},
      {"mode 700", withMode(fs::perms::owner_all), true},
  };
  for (const auto& c : cases) {
    c.make();
    const std::string why = CheckPrivateFolder(folder);
    EXPECT_EQ(why.empty(), c.privateFolder) << c.what << ": " << why;
    // An existing folder is taken as it is, never loosened or tightened.
    if (fs::exists(folder) || fs::is_symlink(folder)) {
      EXPECT_EQ(PreparePrivateFolder(folder).empty(), c.privateFolder) << c.what;
    }
    fs::remove_all(folder);
    fs::remove_all(root / "real");
  }
}

TEST(DownloadFolder, MadeWithItsParentsForTheUserAlone) {
  QTemporaryDir dir;
  const fs::path folder = fs::path(dir.path().toStdString()) / "cache" / "ZarnX" / "ZarnXUpdateManager";
  ASSERT_EQ(PreparePrivateFolder(folder), "");
  struct stat info {};
  ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(PreparePrivateFolder(folder), "");  // a second time: the same folder, fine
}

TEST(DownloadFolder, StalePartialFilesGoOthersStay) {
  QTemporaryDir dir;
  const fs::path folder = fs::path(dir.path().toStdString()) / "downloads";
  ASSERT_EQ(PreparePrivateFolder(folder), "");
  for (const char* name : {".setup.exe.0123456789abcdef.part", ".x.part", "setup.exe", "notes.part",
                           ".part", "setup.exe.part.txt"})
    test::WriteText(folder / name, "bytes");
  fs::create_directory(folder / ".folder.part");
  test::WriteText(fs::path(dir.path().toStdString()) / "outside.part", "theirs");
  fs::create_symlink(fs::path(dir.path().toStdString()) / "outside.part", folder / ".link.part");
  RemoveStalePartFiles(folder);
  EXPECT_EQ(test::ListFolder(folder),
            (std::set<std::string>{"setup.exe", "notes.part", ".part", "setup.exe.part.txt",
                                   ".folder.part", ".link.part"}));
  EXPECT_EQ(test::ReadText(fs::path(dir.path().toStdString()) / "outside.part"), "theirs");
}

}  // namespace
}  // namespace zarnx
