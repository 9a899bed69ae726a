// zarnx-sign's `verify` gives exactly the updater's verdict: the same site's files, judged by the
// real tool (a program run) and by the window (a first check, as a new install makes it), over
// plain http and TLS, must end in the same state.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QPushButton>

#include <functional>
#include <limits>

#include "ui/form1.h"
#include "update_site.h"

namespace zarnx {
namespace {

// Fixture that judges the site's current files twice, once through the window and once through the
// zarnx-sign program, so a case can compare the two; both helpers read whatever `SetUp()` last
// reset `Site()` and `Server()` to.
class VerifyVerdict : public test::SiteTest {
 protected:
  // What the window ends in: its state, or the download's when the offer was taken.
  QString WindowVerdict() {
    UpdaterSettings settings;
    // The "ok" mode of the loopback server serves the files as published, and only the site's own
    // root is trusted, so a record signed with any other key is judged on trust.
    settings.updateUrl = Site().Url("ok");
    settings.publicKeys = {Site().Root()};
    settings.engineComponent = ZARNX_ENGINE_PATH;
    settings.limits = test::QuickLimits();
    // The extra CA file lets the TLS rounds reach the test server, whose certificate the system
    // store does not know.
    settings.extraCaFile = Server().CaFile().string();
    UpdaterPlaces places;
    places.programFolder = AppFolder();
    // This is the settings file name that the "a record naming the updater's settings file" case
    // points its download at.
    places.settingsFile = AppFolder() / "ZarnXUpdateManager.ini";
    places.downloadFolder = AppFolder() / "cache";
    Form1::Hooks hooks;
    // Accepting the offer and the setup start without a prompt lets a trusted record run on into
    // the download, so its result can be read; `warn` does nothing, so no dialog stops the event
    // loop.
    hooks.confirmUpdate = [](const QString&, const QString&) { return true; };
    hooks.startSetup = [](const std::filesystem::path&) { return true; };
    hooks.warn = [](const QString&, const QString&) {};
    Form1 form(settings, places, hooks);
    // Clicking Command1 starts the first check, as a new install would.
    form.findChild<QPushButton*>("Command1")->click();
    QElapsedTimer timer;
    timer.start();
    // Events are pumped until the form is idle, capped at 15 seconds; if the cap is hit, the
    // labels are read as they then stand and the comparison fails instead of hanging the test.
    while (form.IsBusy() && timer.elapsed() < 15000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const QString state = form.findChild<QLabel*>("Label13")->text();
    // Label13 carries the check's state; it is empty only when the offer was taken, and then
    // Label11 holds the download's result, e.g. "DOWNLOAD COMPLETED..".
    return state.isEmpty() ? form.findChild<QLabel*>("Label11")->text() : state;
  }
  // What the tool says: "good" or the state after "BAD: ".
  QString ToolVerdict(bool withSetup) {
    QProcess tool;
    QStringList arguments{"verify", QString::fromStdString("PublicKey=" + Site().PublicKeyText()),
                          QString::fromStdString(Site().Path(kVersionFileName).string())};
    if (withSetup) arguments << QString::fromStdString(Site().Path("setup.exe").string());
    tool.start(QStringLiteral(ZARNX_SIGN_PATH), arguments);
    // If the tool does not finish within 30 seconds, its output and exit code will not match
    // either branch below, and the result is the "<unexpected: ...>" form.
    tool.waitForFinished(30000);
    const QString out = QString::fromUtf8(tool.readAllStandardOutput());
    // Both the "good: " line and exit code 0 are needed; either one alone falls through to the BAD
    // parsing.
    if (out.contains("good: ") && tool.exitCode() == 0) return "good";
    const auto at = out.indexOf("BAD: ");
    if (at < 0 || tool.exitCode() != 1) return "<unexpected: " + out + ">";
    const QString rest = out.mid(at + 5);
    // The state is the text from after "BAD: " up to the next ": ". Example: "BAD: UPDATE NOT
    // TRUSTED: unknown key" gives at+5 at "UPDATE…", and the cut gives "UPDATE NOT TRUSTED".
    return rest.left(rest.indexOf(": "));
  }
};

TEST_F(VerifyVerdict, TheToolAndTheWindowAgree) {
  const KeyPair stranger = GenerateKeyPair();
  struct Case {
    const char* what;
    std::function<void(test::UpdateSite&)> publish;
    QString verdict;  // the window's; "good" for a download that completed
  };
  // Each offer publishes a 5000-byte setup plus a signed record for it; an empty url makes the
  // record point at the site's own ok/setup.exe, so only the version, url or sign options differ
  // between cases.
  const auto offer = [](float version, const std::string& url, test::SignOptions options = {}) {
    return [=](test::UpdateSite& site) {
      const auto setup = test::Pattern(5000);
      site.PutFile("setup.exe", setup);
      site.PutSignedRecord(MakeVersionRecord(version, url.empty() ? site.Url("ok", "setup.exe") : url, 5000),
                           setup, options);
    };
  };
  test::SignOptions longBelief;
  // 60 days is 5,184,000 seconds; the case table expects a statement believed for this long to be
  // refused as not trusted rather than accepted.
  longBelief.expiresIn = 60 * 86400;
  const Case cases[] = {
      {"a good release", offer(1.5f, ""), "good"},
      {"a record naming the updater's settings file",
       offer(1.5f, "http://127.0.0.1:1/ZarnXUpdateManager.ini"), "UPDATE RECORD INVALID"},
      {"a record naming the engine component", offer(1.5f, "http://127.0.0.1:1/libzarnxengine.so"),
       "UPDATE RECORD INVALID"},
      {"a name leaving the folder", offer(1.5f, "http://127.0.0.1:1/..\\evil.exe"), "UPDATE RECORD INVALID"},
      {"an infinite version", offer(std::numeric_limits<float>::infinity(), ""), "UPDATE RECORD INVALID"},
      {"plain http elsewhere", offer(1.5f, "http://192.0.2.1/setup.exe"), "UPDATE RECORD INVALID"},
      {"keys signed by a stranger", offer(1.5f, "", test::SignOptions().SignedBy(stranger.secretKey)),
       "UPDATE NOT TRUSTED"},
      {"expired", offer(1.5f, "", test::SignOptions().ExpiresIn(-60)), "UPDATE RECORD EXPIRED"},
      {"believed for 60 days", offer(1.5f, "", longBelief), "UPDATE NOT TRUSTED"},
      {"mix and match", [](test::UpdateSite& site) {
         site.Offer(1.2f, 5000);
         // The statement still covers the 1.2 record, but the version file is replaced by an
         // unsigned 2.0 record, so the two no longer match.
         site.PutRecord(MakeVersionRecord(2.0f, site.Url("ok", "setup.exe"), 5000));
       }, "UPDATE NOT TRUSTED"},
      {"only the earlier kind's statement", [](test::UpdateSite& site) {
         site.PutRecord(MakeVersionRecord(1.5f, site.Url("ok", "setup.exe"), 5000));
         test::WriteText(site.Path(test::SiteFileName(kManifestSuffix)), "ZarnX update manifest 1\n");
       }, "UPDATE NOT TRUSTED"},
      {"a short record", [](test::UpdateSite& site) { site.PutFile(kVersionFileName, test::Pattern(100)); },
       "UPDATE RECORD INVALID"},
      {"the setup file swapped", [](test::UpdateSite& site) {
         site.Offer(1.5f, 5000);
         // Record and statement stay valid; only the setup bytes change (same 5000 size, seed 99),
         // so only the download's check can catch it.
         site.PutFile("setup.exe", test::Pattern(5000, 99));
       }, "DOWNLOAD FAILED.."},
  };
  for (const bool tls : {false, true}) {
    for (const auto& c : cases) {
      // `SetUp()` is called per case and per transport, so each case starts from a fresh site.
      SetUp();
      Site().ServeOverTls(tls);
      c.publish(Site());
      const QString window = WindowVerdict();
      // The tool's "good" corresponds to the window finishing its download.
      const QString expected = c.verdict == "good" ? "DOWNLOAD COMPLETED.." : c.verdict;
      EXPECT_EQ(window, expected) << c.what << (tls ? " (TLS)" : " (plain)");
      EXPECT_EQ(ToolVerdict(true), c.verdict) << c.what << (tls ? " (TLS)" : " (plain)");
      // Without the setup file the tool cannot see a swapped setup, so that case is checked with
      // the setup only; every other verdict rests on the record and statement alone.
      if (c.verdict != "DOWNLOAD FAILED..") {
        EXPECT_EQ(ToolVerdict(false), c.verdict) << c.what << " (without the setup file)";
      }
    }
  }
}

}  // namespace
}  // namespace zarnx
