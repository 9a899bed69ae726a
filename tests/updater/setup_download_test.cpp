/*
 * Runs DownloadSetup against a local test site and checks what ends up in the application folder.
 * The fixture builds each DownloadRequest from a serving mode and a file name on the site, an
 * expected size and the digest of the bytes that count as signed. It then either calls
 * DownloadSetup and waits for the result or starts a DownloadJob and polls it. A successful run
 * must leave exactly the named file, read-only and confirmed by the report's file handle. A failed
 * or cancelled run must leave the folder as it was. Other cases cover which existing files may be
 * replaced, folders open to other users, the deadline, checks after hand-over, progress counters
 * and TLS.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "core/digest.h"
#include "core/download_folder.h"
#include "core/setup_download.h"
#include "update_site.h"

namespace zarnx {
namespace {

using test::SiteTest;

// Fixture on top of SiteTest, which supplies the test site, its server, the Root() area and the
// AppFolder() download target used by the cases here.
class SetupDownload : public SiteTest {
 protected:
  // A request for `name` expecting `size` bytes whose digest is that of `signedBytes`.
  DownloadRequest Request(const std::string& mode, std::int64_t size,
                          const std::vector<std::uint8_t>& signedBytes,
                          const std::string& name = "setup.exe") {
    DownloadRequest request;
    // The mode picks how the site serves the file and the name picks which file it serves, so one
    // helper covers both good and misbehaving transfers.
    request.url = Site().Url(mode, name);
    request.size = size;
    request.folder = AppFolder();
    request.fileName = name;
    // The expected digest comes from signedBytes rather than from what the site holds. This is how
    // the tampered and older files below are made to mismatch while their size still matches.
    request.digest = DigestOf(signedBytes);
    request.options = test::QuickOptions();
    return request;
  }
  // Blocking wrapper: progress goes to a local DownloadProgress that is then dropped, so only the
  // returned report is checked.
  static DownloadReport Download(const DownloadRequest& request) {
    DownloadProgress progress;
    return DownloadSetup(request, progress);
  }
};

TEST_F(SetupDownload, SavesExactlySetupSizeBytesUnderTheRecordName) {
  // One size that is not a power of two, one that is, a single byte and about three million bytes,
  // so both the smallest and a large transfer are covered.
  for (const std::size_t size : {std::size_t{5000}, std::size_t{4096}, std::size_t{1},
                                 std::size_t{3000000}}) {
    // Seeding the pattern with the size gives each pass different content, so a file left over
    // from an earlier pass could not pass as this one.
    const auto bytes = test::Pattern(size, static_cast<unsigned>(size));
    Site().PutFile("setup.exe", bytes);
    // The expected size equals the served size and the digest is that of the served bytes, so each
    // pass should complete.
    const DownloadReport report = Download(Request("ok", static_cast<std::int64_t>(size), bytes));
    ASSERT_EQ(report.outcome, DownloadOutcome::Completed) << size << ": " << report.reason;
    EXPECT_EQ(report.savedAs, AppFolder() / "setup.exe");
    EXPECT_EQ(test::ReadFile(report.savedAs), bytes) << size;
    // Only the final name is present: no temporary or partial file is left beside it.
    EXPECT_EQ(test::ListFolder(AppFolder()), std::set<std::string>{"setup.exe"});
    ASSERT_TRUE(report.file);
    // An empty string from ConfirmUnchanged means the saved file still matches what was verified.
    EXPECT_EQ(report.file->ConfirmUnchanged(), "");
    // Verified bytes lose their write permission.
    struct stat info {};
    ASSERT_EQ(::stat(report.savedAs.c_str(), &info), 0);
    // 0222 masks the write bits of owner, group and others, and all of them must be clear.
    EXPECT_EQ(info.st_mode & 0222, 0u);
    // Removing a read-only file needs only write permission on the folder, so cleanup works and
    // the next size starts from an empty folder.
    std::filesystem::remove(report.savedAs);
  }
}

TEST_F(SetupDownload, RefusedTransfersLeaveNoFileAndKeepAnOlderOne) {
  const auto bytes = test::Pattern(5000);
  auto changed = bytes;
  // Flipping the lowest bit of the last byte keeps the size at 5000, so only the digest check can
  // catch it.
  changed[4999] ^= 1;
  const auto older = test::Pattern(5000, 77);  // another file of the same size
  Site().PutFile("setup.exe", bytes);
  Site().PutFile("tampered.exe", changed);
  Site().PutFile("older.exe", older);

  struct Case {
    std::string mode;
    std::string name;
    std::int64_t size;
  };
  // Each case must end in Failed. Modes other than ok make the site misbehave during the transfer,
  // while the ok cases vary the served file or the expected size.
  const Case cases[] = {
      {"ok", "missing.exe", 5000},     // 404
      {"ok", "tampered.exe", 5000},    // one bit changed after signing
      {"ok", "older.exe", 5000},       // a validly made setup, but not the one signed
      {"ok", "setup.exe", 6000},       // shorter than SetupSize
      {"ok", "setup.exe", 4000},       // longer than SetupSize
      {"half", "setup.exe", 5000},
      {"short", "setup.exe", 5000},
      {"long", "setup.exe", 5000},
      {"longopen", "setup.exe", 5000},
      {"stall", "setup.exe", 5000},
      {"trickle", "setup.exe", 5000},
      {"redirect/4", "setup.exe", 5000},
      {"toftp", "setup.exe", 5000},
      {"away", "setup.exe", 5000},
  };
  // Before each case the target name holds this content and is recorded as the updater's own
  // download, so it would be replaceable. A failed transfer must still leave it untouched.
  const auto kept = test::Bytes("an older, complete setup file");
  for (const auto& c : cases) {
    test::WriteFile(AppFolder() / c.name, kept);
    ASSERT_TRUE(RecordOwnDownload(AppFolder(), c.name));  // an earlier download of the updater's
    // The request uses the case's mode, name and expected size but the digest of bytes, so only
    // setup.exe served at its true size could match.
    const DownloadReport report = Download(Request(c.mode, c.size, bytes, c.name));
    EXPECT_EQ(report.outcome, DownloadOutcome::Failed) << c.mode << " " << c.name;
    EXPECT_FALSE(report.reason.empty());
    EXPECT_TRUE(report.savedAs.empty());
    EXPECT_FALSE(report.file);
    // Afterwards the folder holds only the kept file: a refused transfer leaves no partial copy
    // under any name.
    EXPECT_EQ(test::ListFolder(AppFolder()), std::set<std::string>{c.name}) << c.mode;
    EXPECT_EQ(test::ReadFile(AppFolder() / c.name), kept) << c.mode << " " << c.name;
    // Removed so the next case writes and records the name afresh.
    std::filesystem::remove(AppFolder() / c.name);
  }
}

// A signed record names the file it is saved as; in the download folder that name may already
// be taken by something the updater did not put there. Only its own earlier download is replaced.
TEST_F(SetupDownload, ReplacesOnlyItsOwnEarlierDownload) {
  const auto bytes = test::Pattern(5000);
  Site().PutFile("setup.exe", bytes);
  const auto theirs = test::Bytes("the user's own file");
  const std::filesystem::path target = AppFolder() / "setup.exe";
  // The link targets live under Root(), outside the download folder, so they stand for files the
  // updater did not put there.
  const std::filesystem::path elsewhere = Root() / "elsewhere.txt";
  struct Case {
    const char* what;
    std::function<void()> prepare;
    bool replaced;
  };
  const Case cases[] = {
      {"a file the user put there", [&] { test::WriteFile(target, theirs); }, false},
      {"a file of the name the ledger does not list, another one it does", [&] {
         test::WriteFile(target, theirs);
         // These ledger names differ from setup.exe by one character missing or one added, so a
         // match must be on the whole name.
         ASSERT_TRUE(RecordOwnDownload(AppFolder(), "setup.ex"));
         ASSERT_TRUE(RecordOwnDownload(AppFolder(), "setup.exe2"));
       }, false},
      {"a link, even under a listed name", [&] {
         test::WriteFile(elsewhere, theirs);
         // Even with setup.exe listed in the ledger, a symbolic link at the target must be refused
         // rather than followed or replaced.
         std::filesystem::create_symlink(elsewhere, target);
         ASSERT_TRUE(RecordOwnDownload(AppFolder(), "setup.exe"));
       }, false},
      {"a second name of another file, even listed", [&] {
         test::WriteFile(elsewhere, theirs);
         // A hard link makes setup.exe a second name for the outside file's data, so writing
         // through it would change that file.
         std::filesystem::create_hard_link(elsewhere, target);
         ASSERT_TRUE(RecordOwnDownload(AppFolder(), "setup.exe"));
       }, false},
      {"a folder of the name", [&] { std::filesystem::create_directory(target); }, false},
      {"the updater's own earlier download", [&] {
         test::WriteFile(target, theirs);
         ASSERT_TRUE(RecordOwnDownload(AppFolder(), "setup.exe"));
       }, true},
  };
  for (const auto& c : cases) {
    c.prepare();
    // Each case requests the same file, so the outcome depends only on what prepare left at the
    // target.
    const DownloadReport report = Download(Request("ok", 5000, bytes));
    if (c.replaced) {
      EXPECT_EQ(report.outcome, DownloadOutcome::Completed) << c.what << ": " << report.reason;
      EXPECT_EQ(test::ReadFile(target), bytes) << c.what;
    } else {
      EXPECT_EQ(report.outcome, DownloadOutcome::Failed) << c.what;
      // The reason for each refusal must contain this phrase, whatever kind of entry occupied the
      // name.
      EXPECT_TRUE(report.reason.find("did not download") != std::string::npos) << report.reason;
      // elsewhere exists only in the link cases, and there the outside file must keep its content.
      if (std::filesystem::exists(elsewhere)) {
        EXPECT_EQ(test::ReadFile(elsewhere), theirs) << c.what;
      }
      // This skips the folder case. For a symbolic link the check follows to the outside file,
      // which must still read the same.
      if (std::filesystem::is_regular_file(target)) {
        EXPECT_EQ(test::ReadFile(target), theirs) << c.what;
      }
    }
    // remove_all clears the folder case and removes a symbolic link without following it. Dropping
    // the ledger makes the next case start with no recorded downloads.
    std::filesystem::remove_all(target);
    std::filesystem::remove(elsewhere);
    std::filesystem::remove(AppFolder() / kDownloadLedgerName);
  }
}

// A folder others may change is no place to verify a file: nothing is downloaded into it.
TEST_F(SetupDownload, RefusesAFolderOthersCanChange) {
  const auto bytes = test::Pattern(5000);
  Site().PutFile("setup.exe", bytes);
  // Adds write and search permission for others, which must be enough for the download to be
  // refused before anything is written.
  std::filesystem::permissions(AppFolder(), std::filesystem::perms::others_write | std::filesystem::perms::others_exec,
                               std::filesystem::perm_options::add);
  const DownloadReport report = Download(Request("ok", 5000, bytes));
  EXPECT_EQ(report.outcome, DownloadOutcome::Failed);
  EXPECT_TRUE(report.reason.find("other users") != std::string::npos) << report.reason;
  // Nothing was written, not even a partial file.
  EXPECT_TRUE(test::ListFolder(AppFolder()).empty());
}

TEST_F(SetupDownload, DeadlineEndsADownloadThatDripsAboveTheMinimumSpeed) {
  const auto bytes = test::Pattern(400 * 1024);
  Site().PutFile("setup.exe", bytes);
  // The drip mode keeps the transfer going slowly, fast enough to stay above the minimum speed.
  DownloadRequest request = Request("drip", static_cast<std::int64_t>(bytes.size()), bytes);
  // A one-second deadline, so the transfer ends on time rather than on speed.
  request.options.limits.deadlineSeconds = 1;
  const DownloadReport report = Download(request);
  EXPECT_EQ(report.outcome, DownloadOutcome::Failed);
  // The error must be the deadline, not a speed limit or a size or digest mismatch.
  EXPECT_EQ(report.transfer.error, TransferError::DeadlinePassed);
  EXPECT_TRUE(test::ListFolder(AppFolder()).empty());
}

// Between the check and the hand-over the file may be replaced, renamed or changed in place.
TEST_F(SetupDownload, HandOverStartsOnlyTheVerifiedBytes) {
  const auto bytes = test::Pattern(20000);
  Site().PutFile("setup.exe", bytes);
  struct Case {
    const char* what;
    // Each meddle gets the saved path after a successful download and changes what lies there.
    std::function<void(const std::filesystem::path&)> meddle;
  };
  const Case cases[] = {
      {"replaced by another file", [&](const std::filesystem::path& path) {
         std::filesystem::remove(path);
         // Seed 9 gives a different file of the same 20000 bytes, so size alone cannot reveal the
         // swap.
         test::WriteFile(path, test::Pattern(20000, 9));
       }},
      {"replaced by a link to another file", [&](const std::filesystem::path& path) {
         // The link target sits in the same folder under another name.
         test::WriteFile(path.parent_path() / "evil.exe", test::Pattern(20000, 9));
         std::filesystem::remove(path);
         std::filesystem::create_symlink(path.parent_path() / "evil.exe", path);
       }},
      {"removed", [](const std::filesystem::path& path) { std::filesystem::remove(path); }},
      {"rewritten in place, same size", [&](const std::filesystem::path& path) {
         // The verified file was left without write permission, so the owner's write bit is
         // restored before it can be opened for writing.
         std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                                      std::filesystem::perm_options::add);
         // Opening for both input and output does not truncate, so one byte at offset 100 changes
         // and the size stays 20000.
         std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
         file.seekp(100);
         file.put('X');
       }},
      {"its folder opened to other users", [&](const std::filesystem::path& path) {
         // Only the folder's permissions change and the file itself is untouched, yet the check
         // must still fail.
         std::filesystem::permissions(path.parent_path(), std::filesystem::perms::group_all |
                                                              std::filesystem::perms::others_all,
                                      std::filesystem::perm_options::add);
       }},
      {"grown", [&](const std::filesystem::path& path) {
         std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                                      std::filesystem::perm_options::add);
         // Appends four bytes, making the file 20004 bytes long.
         std::ofstream(path, std::ios::binary | std::ios::app) << "more";
       }},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh download with its own report.file.
    const DownloadReport report = Download(Request("ok", 20000, bytes));
    ASSERT_EQ(report.outcome, DownloadOutcome::Completed) << report.reason;
    // Confirms the baseline before meddling, so a non-empty result afterwards is caused by the
    // change.
    ASSERT_EQ(report.file->ConfirmUnchanged(), "");
    c.meddle(report.savedAs);
    EXPECT_NE(report.file->ConfirmUnchanged(), "") << c.what;
    // replace sets exactly owner_all. This undoes the folder case's extra bits, so the next
    // download is not refused for other users.
    std::filesystem::permissions(AppFolder(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    // Removes everything in the folder, including evil.exe from the link case.
    for (const auto& name : test::ListFolder(AppFolder())) std::filesystem::remove(AppFolder() / name);
  }
}

TEST_F(SetupDownload, CancelledDownloadIsNeverCompletedAndLeavesNoFile) {
  const auto bytes = test::Pattern(256 * 1024);
  Site().PutFile("setup.exe", bytes);
  // DownloadJob runs the transfer while this thread polls its progress counter and its Finished
  // state.
  DownloadJob job(Request("slow", 256 * 1024, bytes));
  // Waits until some bytes have arrived, so the cancel lands during the transfer. The Finished
  // check ends the wait if the job finishes first.
  while (job.Progress().received.load() == 0 && !job.Finished())
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // Cancellation is a request: the loop below waits for the job to act on it and finish.
  job.RequestCancel();
  while (!job.Finished()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(job.Report().outcome, DownloadOutcome::Cancelled);
  // Fewer than all 262144 bytes arrived, showing that the cancel cut the transfer short.
  EXPECT_LT(job.Report().received, 256 * 1024);
  // A cancelled transfer leaves neither the file nor a partial copy.
  EXPECT_TRUE(test::ListFolder(AppFolder()).empty());
}

TEST_F(SetupDownload, ProgressReachesTheFullSize) {
  const auto bytes = test::Pattern(64 * 1024);
  Site().PutFile("setup.exe", bytes);
  // Uses the same slow mode as the cancel test, but lets the job run to the end.
  DownloadJob job(Request("slow", 64 * 1024, bytes));
  while (!job.Finished()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(job.Report().outcome, DownloadOutcome::Completed) << job.Report().reason;
  // The progress counter ends at exactly 65536, the full size.
  EXPECT_EQ(job.Progress().received.load(), 64 * 1024);
  // Elapsed time must have been recorded as above zero.
  EXPECT_GT(job.Progress().elapsedMs.load(), 0);
}

// The same over TLS with the test CA, as a production download runs.
TEST_F(SetupDownload, OverTlsWithTheExtraCa) {
  const auto bytes = test::Pattern(300000);
  Site().PutFile("setup.exe", bytes);
  DownloadRequest request = Request("ok", 300000, bytes);
  // Only the URL and the CA file differ from the plain ok case.
  request.url = Site().TlsUrl("ok", "setup.exe");
  // Adds the test server's CA as an extra trusted file, so the server's certificate can be
  // checked.
  request.options.extraCaFile = Server().CaFile().string();
  const DownloadReport report = Download(request);
  ASSERT_EQ(report.outcome, DownloadOutcome::Completed) << report.reason;
  EXPECT_EQ(test::ReadFile(report.savedAs), bytes);
}

}  // namespace
}  // namespace zarnx
