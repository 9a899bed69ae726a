// The window on Qt's offscreen platform, against the loopback server: what the user sees in
// each situation, and that only a completed download whose size and SHA-256 the maker signed is
// ever started, and only while the file still holds exactly those bytes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <sys/stat.h>

#include <limits>

#include "core/display_text.h"
#include "core/ini_text.h"
#include "ui/form1.h"
#include "update_site.h"

namespace zarnx {
namespace {

using test::SiteTest;

class Window : public SiteTest {
 protected:
  UpdaterPlaces Places() const {
    UpdaterPlaces places;
    places.programFolder = AppFolder();
    places.settingsFile = AppFolder() / "ZarnXUpdateManager.ini";
    places.downloadFolder = DownloadFolder();
    return places;
  }
  // The user's private cache folder, which the window makes at its first download.
  std::filesystem::path DownloadFolder() const { return AppFolder() / "cache"; }
  UpdaterSettings Settings(const std::string& engine = ZARNX_ENGINE_PATH) {
    UpdaterSettings settings;
    settings.updateUrl = Site().Url("ok");
    settings.publicKeys = {Site().Root()};
    settings.engineComponent = engine;
    settings.limits = test::QuickLimits();
    settings.extraCaFile = Server().CaFile().string();
    return settings;
  }
  std::unique_ptr<Form1> Open(const std::string& engine = ZARNX_ENGINE_PATH) {
    return Open(Settings(engine), Places());
  }
  std::unique_ptr<Form1> Open(const UpdaterSettings& settings, const UpdaterPlaces& places) {
    Form1::Hooks hooks;
    hooks.confirmUpdate = [this](const QString& title, const QString& text) {
      prompts.push_back(title + "|" + text);
      if (whileAsking) whileAsking();
      return answer;
    };
    hooks.startSetup = [this](const std::filesystem::path& file) {
      started.push_back(file);
      return true;
    };
    hooks.beep = [this] { ++beeps; };
    hooks.warn = [this](const QString&, const QString& text) { warnings.push_back(text); };
    auto form = std::make_unique<Form1>(settings, places, hooks);
    form->show();
    return form;
  }

  // A signed record offering `version`, its setup file served through `mode`.
  std::vector<std::uint8_t> Offer(float version, std::size_t size, const std::string& mode = "ok",
                                  const std::string& name = "setup.exe") {
    return Site().Offer(version, size, mode, name);
  }
  // What the downloads left in the download folder.
  std::set<std::string> Downloads() {
    std::error_code error;
    if (!std::filesystem::exists(DownloadFolder(), error)) return {};
    return test::ListFolder(DownloadFolder());
  }

  static void WaitUntil(const std::function<bool()>& done, int timeoutMs = 15000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  static void Check(Form1& form) {
    Button(form, "Command1")->click();
    WaitUntil([&] { return !form.IsBusy(); });
  }

  static QString Text(Form1& form, const char* name) {
    if (auto* label = form.findChild<QLabel*>(name)) return label->text();
    if (auto* box = form.findChild<QPlainTextEdit*>(name)) return box->toPlainText();
    return "<no control " + QString(name) + ">";
  }
  static QPushButton* Button(Form1& form, const char* name) {
    return form.findChild<QPushButton*>(name);
  }
  static QWidget* Control(Form1& form, const char* name) { return form.findChild<QWidget*>(name); }

  bool answer = true;
  std::function<void()> whileAsking;  // runs while the offer is on screen
  std::vector<QString> prompts;
  std::vector<QString> warnings;
  std::vector<std::filesystem::path> started;
  int beeps = 0;
};

TEST_F(Window, StartsWithTheInstalledVersionAndGreyedStatus) {
  auto form = Open();
  EXPECT_EQ(form->windowTitle(), "ZarnX Updater");
  EXPECT_EQ(Text(*form, "Label2"), "1");
  for (const char* name : {"Label3", "Label5", "Label7", "Label9", "Label11", "Label13"})
    EXPECT_EQ(Text(*form, name), "") << name;
  for (const char* name : {"Frame2", "Frame3", "Label4", "Label6", "Label8", "Label10", "Label12"})
    EXPECT_FALSE(Control(*form, name)->isEnabled()) << name;
  EXPECT_FALSE(Control(*form, "Text2")->isVisible());
  EXPECT_FALSE(Button(*form, "Command2")->isEnabled());
  EXPECT_FALSE(Button(*form, "Command3")->isVisible());
  EXPECT_TRUE(Button(*form, "Command1")->isEnabled());
  // Twips at 15 per pixel: Command1 at (120,5040) 2295 x 615.
  EXPECT_EQ(Button(*form, "Command1")->geometry(), QRect(8, 336, 153, 41));
  EXPECT_EQ(form->findChild<QGroupBox*>("Frame1")->title(), "ZarnX Current Satus");
}

TEST_F(Window, Downloads5000BytesAndStartsTheFileOnClose) {
  Offer(1.5f, 5000);
  auto form = Open();
  Check(*form);
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0], "ZarnX Updater|ZarnX version 1.5 is Available\n Do You want to UpDate Now ?");
  EXPECT_EQ(Text(*form, "Label3"), "1.5");
  EXPECT_EQ(Text(*form, "Label5"), "4 kb");
  EXPECT_EQ(Text(*form, "Label7"), "100%");
  EXPECT_TRUE(Text(*form, "Label9").endsWith(" Kb sec"));
  EXPECT_EQ(Text(*form, "Label11"), "DOWNLOAD COMPLETED..");
  EXPECT_EQ(Text(*form, "Label13"), "");
  const std::filesystem::path saved = DownloadFolder() / "setup.exe";
  EXPECT_EQ(Text(*form, "Text2"), QString::fromStdString(CompletionText(saved.string())));
  EXPECT_TRUE(Control(*form, "Text2")->isVisible());
  EXPECT_TRUE(Button(*form, "Command3")->isVisible());
  EXPECT_FALSE(Button(*form, "Command2")->isEnabled());  // nothing to cancel any more
  EXPECT_TRUE(Control(*form, "Frame2")->isEnabled());
  EXPECT_EQ(Control(*form, "Text1")->width(), Control(*form, "Picture2")->width());
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(test::ReadFile(saved).size(), 5000u);
  EXPECT_TRUE(form->Downloaded());
  // The statement's serial is remembered, so older statements are refused from now on.
  EXPECT_EQ(IniValue(test::ReadText(AppFolder() / "ZarnXUpdateManager.ini"), "State", "HighestSerial"),
            "100");

  form->close();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], saved);
  EXPECT_TRUE(form->StartedSetup());
  EXPECT_TRUE(warnings.empty());
}

TEST_F(Window, ExactMultipleOf1024AndBlankPaddedName) {
  Offer(2.0f, 4096, "ok", "setup203.exe");
  auto form = Open();
  Check(*form);
  EXPECT_EQ(Text(*form, "Label5"), "4 kb");
  EXPECT_EQ(Text(*form, "Label11"), "DOWNLOAD COMPLETED..");
  EXPECT_EQ(Downloads(), std::set<std::string>{"setup203.exe"});
  EXPECT_EQ(test::ReadFile(DownloadFolder() / "setup203.exe").size(), 4096u);
}

TEST_F(Window, EqualOrLowerVersionIsNoUpdate) {
  for (const float version : {1.0f, 0.5f}) {
    Offer(version, 5000);
    auto form = Open();
    Check(*form);
    EXPECT_EQ(Text(*form, "Label13"), "NO UPDATE AVAILABLE") << version;
    EXPECT_EQ(Text(*form, "Label3"), QString::fromStdString(VersionText(version)));
    EXPECT_TRUE(Button(*form, "Command3")->isVisible());
    EXPECT_FALSE(Control(*form, "Frame2")->isEnabled());
    EXPECT_TRUE(prompts.empty());
  }
}

TEST_F(Window, DecliningTheOfferDownloadsNothing) {
  Offer(1.5f, 5000);
  answer = false;
  auto form = Open();
  Check(*form);
  EXPECT_EQ(prompts.size(), 1u);
  EXPECT_TRUE(Control(*form, "Frame2")->isEnabled());
  EXPECT_EQ(Text(*form, "Label11"), "");
  EXPECT_FALSE(Button(*form, "Command3")->isVisible());  // EXIT keeps its state
  EXPECT_FALSE(Button(*form, "Command2")->isEnabled());
  EXPECT_TRUE(Downloads().empty());
}

// No engine: the current release is still offered, and the window says that no installed engine
// was found, from the start and with the offer.
TEST_F(Window, AbsentEngineIsSaidAndTheReleaseOffered) {
  Offer(0.5f, 5000);
  answer = false;
  for (const std::string engine : {"/nonexistent/libZarnXEngine.so", ""}) {
    auto form = Open(engine);
    EXPECT_EQ(Text(*form, "Label2"), "");
    EXPECT_TRUE(Control(*form, "Text2")->isVisible()) << engine;
    EXPECT_TRUE(Text(*form, "Text2").startsWith("No installed ZarnX engine was found")) << engine;
    if (!engine.empty()) {
      EXPECT_TRUE(Text(*form, "Text2").contains(QString::fromStdString(engine)));
    }
    Check(*form);
    EXPECT_TRUE(Text(*form, "Text2").startsWith("No installed ZarnX engine was found")) << engine;
    EXPECT_TRUE(Text(*form, "Text2").endsWith("Version 0.5 is offered as a new install."))
        << Text(*form, "Text2").toStdString();
  }
  EXPECT_EQ(prompts.size(), 2u);
  answer = true;
  auto form = Open("/nonexistent/libZarnXEngine.so");
  Check(*form);
  EXPECT_EQ(Text(*form, "Label11"), "DOWNLOAD COMPLETED..");
  // With a working engine nothing of the kind is said.
  auto installed = Open();
  EXPECT_FALSE(Control(*installed, "Text2")->isVisible());
}

TEST_F(Window, NoServerMeansNoInternetConnection) {
  // The settings name a loopback port where nothing listens.
  UpdaterSettings settings = Settings();
  settings.updateUrl = "http://127.0.0.1:" + std::to_string(test::ClosedPort()) + "/";
  auto form = Open(settings, Places());
  Check(*form);
  EXPECT_EQ(Text(*form, "Label13"), "NO INTERNET CONNECTION FOUND");
  EXPECT_TRUE(Button(*form, "Command3")->isVisible());
}

TEST_F(Window, NotConfiguredSaysWhichFileAndWhatIsWrong) {
  const UpdaterPlaces places = Places();
  test::WriteText(places.settingsFile, "[Settings]\nUpdateURL=http://updates.example/z\nPublicKey=abc\n");
  auto form = Open(LoadUpdaterSettings(places), places);
  Check(*form);
  EXPECT_EQ(Text(*form, "Label13"), "UPDATER NOT CONFIGURED");
  EXPECT_TRUE(Control(*form, "Text2")->isVisible());
  const QString text = Text(*form, "Text2");
  EXPECT_TRUE(text.contains(QString::fromStdString(places.settingsFile.string()))) << text.toStdString();
  EXPECT_TRUE(text.contains("UpdateURL \"http://updates.example/z\" is not an https address"));
  EXPECT_TRUE(text.contains("PublicKey holds \"abc\"")) << text.toStdString();
}

TEST_F(Window, CancelThenASecondDownloadRunsToTheEnd) {
  Offer(1.5f, 256 * 1024, "slow");
  auto form = Open();
  Button(*form, "Command1")->click();
  WaitUntil([&] { return !Text(*form, "Label7").isEmpty() || !form->IsBusy(); });
  EXPECT_FALSE(Button(*form, "Command1")->isEnabled());  // no second check during a download
  Button(*form, "Command2")->click();
  WaitUntil([&] { return !form->IsBusy(); });
  EXPECT_EQ(Text(*form, "Label11"), "DOWNLOADING CANCEL..");
  EXPECT_FALSE(form->Downloaded());
  EXPECT_FALSE(Button(*form, "Command2")->isEnabled());
  EXPECT_TRUE(Downloads().empty());
  EXPECT_TRUE(Control(*form, "Text2")->isVisible());

  Check(*form);
  EXPECT_EQ(Text(*form, "Label11"), "DOWNLOAD COMPLETED..");
  EXPECT_EQ(Text(*form, "Label7"), "100%");
  EXPECT_EQ(test::ReadFile(DownloadFolder() / "setup.exe").size(), 256u * 1024u);
  form->close();
  EXPECT_EQ(started.size(), 1u);
}

TEST_F(Window, ClosingAfterACancelOrDuringADownloadStartsNothing) {
  Offer(1.5f, 256 * 1024, "slow");
  for (const bool cancelFirst : {true, false}) {
    auto form = Open();
    Button(*form, "Command1")->click();
    WaitUntil([&] { return !Text(*form, "Label7").isEmpty() || !form->IsBusy(); });
    ASSERT_TRUE(form->IsBusy());
    if (cancelFirst) {
      Button(*form, "Command2")->click();
      WaitUntil([&] { return !form->IsBusy(); });
    }
    form->close();
    EXPECT_TRUE(started.empty()) << cancelFirst;
    EXPECT_TRUE(Downloads().empty()) << cancelFirst;
  }
}

// Hostile servers, records and statements, over plain http on loopback and over TLS: nothing is
// started, nothing is written outside (or inside) the updater's folder, the window names the
// state, and a refused download never shows a full progress bar.
TEST_F(Window, HostileUpdatesStartNothing) {
  struct Case {
    const char* what;
    std::function<void(test::UpdateSite&)> prepare;
    QString label13;
    QString label11;
  };
  // A signed record for a 5000-byte setup file; `url` empty: the setup served as it is.
  const auto offer = [](float version, const std::string& url, std::int32_t size,
                        test::SignOptions options = {}) {
    return [=](test::UpdateSite& site) {
      const auto setup = test::Pattern(5000);
      site.PutFile("setup.exe", setup);
      site.PutSignedRecord(MakeVersionRecord(version, url.empty() ? site.Url("ok", "setup.exe") : url, size),
                           setup, options);
    };
  };
  const auto setupVia = [](const std::string& mode) {
    return [=](test::UpdateSite& site) { site.Offer(1.5f, 5000, mode); };
  };
  const KeyPair stranger = GenerateKeyPair();
  const Case cases[] = {
      {"record missing", [](test::UpdateSite&) {}, "UPDATE SERVER ERROR", ""},
      {"record short", [](test::UpdateSite& site) { site.PutFile(kVersionFileName, test::Pattern(200)); },
       "UPDATE RECORD INVALID", ""},
      {"record without a signed statement",
       [](test::UpdateSite& site) { site.PutRecord(MakeVersionRecord(1.5f, site.Url("ok", "setup.exe"), 5000)); },
       "UPDATE NOT TRUSTED", ""},
      {"record with only the old single signature", [](test::UpdateSite& site) {
         const auto record = MakeVersionRecord(1.5f, site.Url("ok", "setup.exe"), 5000);
         site.PutRecord(record);
         const Signature old = SignBytes(EncodeVersionRecord(record), site.Keys().root.secretKey);
         site.PutFile(test::SiteFileName(".sig"), {old.begin(), old.end()});
       }, "UPDATE NOT TRUSTED", ""},
      {"statement signed by a stranger", offer(1.5f, "", 5000, test::SignOptions().SignedBy(stranger.secretKey)),
       "UPDATE NOT TRUSTED", ""},
      {"current record with an older statement (mix and match)", [](test::UpdateSite& site) {
         site.Offer(1.2f, 5000);
         site.PutRecord(MakeVersionRecord(2.0f, site.Url("ok", "setup.exe"), 5000));
       }, "UPDATE NOT TRUSTED", ""},
      {"release signed by the freshness key", [](test::UpdateSite& site) {
         const auto setup = test::Pattern(5000);
         site.PutFile("setup.exe", setup);
         const auto record = MakeVersionRecord(1.5f, site.Url("ok", "setup.exe"), 5000);
         site.PutRecord(record);
         Statement statement = test::MakeStatement(record, setup, {}, site.Keys());
         test::SignStatement(statement, {site.Keys().root.secretKey}, site.Keys().freshness.secretKey,
                             site.Keys().freshness.secretKey);
         test::WriteText(site.Path(test::StatementName()), FormatStatement(statement));
       }, "UPDATE NOT TRUSTED", ""},
      {"release key's endorsement expired", [](test::UpdateSite& site) {
         test::SignOptions options;
         options.keysValidFor = -60;
         site.Offer(1.5f, 5000, "ok", "setup.exe", options);
       }, "UPDATE NOT TRUSTED", ""},
      {"statement expired (freeze)", offer(1.5f, "", 5000, test::SignOptions().ExpiresIn(-60)), "UPDATE RECORD EXPIRED", ""},
      {"statement below the remembered serial (replay)", offer(1.5f, "", 5000, test::SignOptions().Serial(99)),
       "UPDATE RECORD OUTDATED", ""},
      {"signed rollback below the installed version", offer(0.9f, "", 5000), "NO UPDATE AVAILABLE", ""},
      {"infinite version", offer(std::numeric_limits<float>::infinity(), "", 5000), "UPDATE RECORD INVALID", ""},
      {"negative size", offer(1.5f, "", -5000), "UPDATE NOT TRUSTED", ""},
      {"huge size", offer(1.5f, "", 0x7FFFFFFF), "UPDATE NOT TRUSTED", ""},
      {"traversal name", offer(1.5f, "http://127.0.0.1:1/..\\..\\evil.exe", 5000), "UPDATE RECORD INVALID", ""},
      {"absolute name", offer(1.5f, "C:\\Windows\\evil.exe", 5000), "UPDATE RECORD INVALID", ""},
      {"the updater's own settings file", offer(1.5f, "http://127.0.0.1:1/zarnxupdatemanager.INI", 5000),
       "UPDATE RECORD INVALID", ""},
      {"the engine component's name", offer(1.5f, "http://127.0.0.1:1/libZarnXEngine.so", 5000),
       "UPDATE RECORD INVALID", ""},
      {"setup address ftp", offer(1.5f, "ftp://127.0.0.1/setup.exe", 5000), "UPDATE RECORD INVALID", ""},
      {"setup address plain http elsewhere", offer(1.5f, "http://192.0.2.1/setup.exe", 5000),
       "UPDATE RECORD INVALID", ""},
      {"setup 404", [](test::UpdateSite& site) {
         site.Offer(1.5f, 5000);
         site.Remove("setup.exe");
       }, "", "DOWNLOAD FAILED.."},
      {"another validly made setup of the same size", [](test::UpdateSite& site) {
         site.Offer(1.5f, 5000);
         site.PutFile("setup.exe", test::Pattern(5000, 12345));
       }, "", "DOWNLOAD FAILED.."},
      {"setup stalls", setupVia("stall"), "", "DOWNLOAD FAILED.."},
      {"setup trickles", setupVia("trickle"), "", "DOWNLOAD FAILED.."},
      {"setup short", setupVia("short"), "", "DOWNLOAD FAILED.."},
      {"setup shorter than SetupSize", setupVia("half"), "", "DOWNLOAD FAILED.."},
      {"setup long", setupVia("long"), "", "DOWNLOAD FAILED.."},
      {"setup long, no length", setupVia("longopen"), "", "DOWNLOAD FAILED.."},
      {"setup redirect loop", setupVia("redirect/9"), "", "DOWNLOAD FAILED.."},
      {"setup redirect to ftp", setupVia("toftp"), "", "DOWNLOAD FAILED.."},
      {"setup redirect off loopback", setupVia("away"), "", "DOWNLOAD FAILED.."},
  };
  for (const bool tls : {false, true}) {
    const char* over = tls ? " (over TLS)" : " (plain http)";
    for (const auto& c : cases) {
      SetUp();  // a fresh site and folder for each case
      Site().ServeOverTls(tls);
      c.prepare(Site());
      UpdaterSettings settings = Settings();
      settings.state.releaseSerial = 100;  // a statement with serial 100 was accepted before
      const auto rootBefore = test::ListFolder(Root());
      auto form = Open(settings, Places());
      Check(*form);
      EXPECT_EQ(Text(*form, "Label13"), c.label13) << c.what << over;
      EXPECT_EQ(Text(*form, "Label11"), c.label11) << c.what << over;
      EXPECT_TRUE(Button(*form, "Command3")->isVisible()) << c.what << over;
      EXPECT_FALSE(Button(*form, "Command2")->isEnabled()) << c.what << over;
      EXPECT_FALSE(form->Downloaded()) << c.what << over;
      EXPECT_LT(Control(*form, "Text1")->width(), Control(*form, "Picture2")->width()) << c.what << over;
      EXPECT_NE(Text(*form, "Label7"), "100%") << c.what << over;
      if (!c.label11.isEmpty() || c.label13 != "NO UPDATE AVAILABLE") {
        EXPECT_TRUE(Control(*form, "Text2")->isVisible()) << c.what << over;
        EXPECT_TRUE(Text(*form, "Text2").endsWith("Nothing will be started.")) << c.what << over;
      }
      form->close();
      EXPECT_TRUE(started.empty()) << c.what << over;
      EXPECT_TRUE(Downloads().empty()) << c.what << over;
      EXPECT_EQ(test::ListFolder(Root()), rootBefore) << c.what << over;
    }
  }
}

// The signed setup file is swapped on the server while the offer waits for the user's answer.
TEST_F(Window, SetupSwappedWhileTheOfferIsOnScreenIsRefused) {
  Offer(1.5f, 50000);
  whileAsking = [this] { Site().PutFile("setup.exe", test::Pattern(50000, 4242)); };
  auto form = Open();
  Check(*form);
  EXPECT_EQ(Text(*form, "Label11"), "DOWNLOAD FAILED..");
  EXPECT_TRUE(Text(*form, "Text2").contains("not the one the maker signed")) << Text(*form, "Text2").toStdString();
  EXPECT_NE(Text(*form, "Label7"), "100%");
  form->close();
  EXPECT_TRUE(started.empty());
  EXPECT_TRUE(Downloads().empty());
}

// Once 2.0 (serial 200) was seen, the older 1.2 statement (serial 100) is a replay, even though
// 1.2 is above the installed 1.0.
TEST_F(Window, OlderStatementAfterANewerOneIsAReplay) {
  answer = false;
  Site().Offer(2.0f, 5000, "ok", "setup.exe", test::SignOptions().Serial(200));
  const UpdaterPlaces places = Places();
  {
    auto form = Open(Settings(), places);
    Check(*form);
    EXPECT_EQ(prompts.size(), 1u);
  }
  Site().Offer(1.2f, 5000, "ok", "setup.exe", test::SignOptions().Serial(100));
  UpdaterSettings settings = Settings();
  settings.state = LoadUpdaterSettings(places).state;  // as the next start reads it
  EXPECT_EQ(settings.state.releaseSerial, 200u);
  auto form = Open(settings, places);
  Check(*form);
  EXPECT_EQ(Text(*form, "Label13"), "UPDATE RECORD OUTDATED");
  EXPECT_TRUE(Text(*form, "Text2").contains("serial 100")) << Text(*form, "Text2").toStdString();
  EXPECT_EQ(prompts.size(), 1u);
}

// What one check accepted (keys serial, release serial and digest, signing time) is written to
// the settings file and read at the next start; each later statement is judged against it, over
// plain http and over TLS. A root-signed reset brings a maker back from a serial gone too high.
TEST_F(Window, RemembersSerialsAndSigningTimeAcrossStarts) {
  for (const bool tls : {false, true}) {
    SetUp();
    Site().ServeOverTls(tls);
    answer = false;
    const char* over = tls ? " (over TLS)" : " (plain http)";
    const UpdaterPlaces places = Places();
    const auto check = [&](const test::SignOptions& options, const std::string& setupName) {
      Site().Offer(2.0f, 5000, "ok", setupName, options);
      UpdaterSettings settings = Settings();
      settings.state = LoadUpdaterSettings(places).state;  // as the next start reads it
      auto form = Open(settings, places);
      Check(*form);
      return Text(*form, "Label13") + "|" + Text(*form, "Text2");
    };
    const auto base = [] { return test::SignOptions().KeysSerial(2).Serial(1'000'000); };
    EXPECT_TRUE(check(base(), "setup.exe").startsWith("|")) << over;  // offered
    const TrustState state = LoadUpdaterSettings(places).state;
    EXPECT_EQ(state.keysSerial, 2u) << over;
    EXPECT_EQ(state.releaseSerial, 1'000'000u) << over;
    EXPECT_TRUE(state.releaseDigest) << over;
    EXPECT_NEAR(static_cast<double>(state.signedAt), static_cast<double>(test::SecondsNow()), 5) << over;

    struct Case {
      const char* what;
      test::SignOptions options;
      std::string setupName;
      const char* shows;
    };
    const Case cases[] = {
        {"the same statement again", base(), "setup.exe", "|"},
        {"the same serial, another release", base(), "other.exe", "UPDATE NOT TRUSTED|"},
        {"signed an hour before the one accepted", base().Serial(1'000'001).SignedAgo(3600),
         "setup.exe", "UPDATE RECORD OUTDATED|"},
        {"older keys", base().KeysSerial(1).Serial(1'000'001), "setup.exe", "UPDATE RECORD OUTDATED|"},
        {"serial 5 under newer keys, no reset", base().KeysSerial(3).Serial(5), "setup.exe",
         "UPDATE RECORD OUTDATED|"},
    };
    for (const auto& c : cases) {
      const QString shown = check(c.options, c.setupName);
      EXPECT_TRUE(shown.startsWith(c.shows)) << c.what << over << ": " << shown.toStdString();
    }
    test::SignOptions reset = base().KeysSerial(3).Serial(5);
    reset.resetSerials = true;
    EXPECT_TRUE(check(reset, "setup.exe").startsWith("|")) << "recovery" << over;
    EXPECT_EQ(LoadUpdaterSettings(places).state.releaseSerial, 5u) << over;
    EXPECT_EQ(LoadUpdaterSettings(places).state.keysSerial, 3u) << over;
    // After the recovery, serial 6 goes on as usual; the reset itself cannot be replayed.
    EXPECT_TRUE(check(base().KeysSerial(3).Serial(6), "setup.exe").startsWith("|")) << over;
    EXPECT_TRUE(check(reset, "setup.exe").startsWith("UPDATE RECORD OUTDATED|")) << over;
    EXPECT_TRUE(started.empty());
  }
}

// The verified file is replaced in the folder before EXIT: the replacement is not started.
TEST_F(Window, FileReplacedBeforeExitIsNotStarted) {
  Offer(1.5f, 5000);
  auto form = Open();
  Check(*form);
  ASSERT_EQ(Text(*form, "Label11"), "DOWNLOAD COMPLETED..");
  const std::filesystem::path saved = DownloadFolder() / "setup.exe";
  std::filesystem::remove(saved);
  test::WriteFile(saved, test::Pattern(5000, 666));
  form->close();
  EXPECT_TRUE(started.empty());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].contains("was replaced after it was checked")) << warnings[0].toStdString();
  EXPECT_FALSE(form->StartedSetup());
}

// A portable copy whose folder holds another library: a signed record naming that library
// saves its download in the user's private cache, and the program's folder stays as it was.
TEST_F(Window, PortableCopyNeverDownloadsIntoTheProgramsFolder) {
  const UpdaterPlaces places = ChooseUpdaterPlaces(AppFolder() / "program", "ZarnXUpdateManager",
                                                   true, AppFolder() / "config", AppFolder() / "cache");
  const auto library = test::Bytes("a library of the program");
  test::WriteFile(places.programFolder / "libZarnMathLIB.so", library);
  Site().Offer(1.5f, 5000, "ok", "libZarnMathLIB.so");
  auto form = Open(Settings(), places);
  Check(*form);
  ASSERT_EQ(Text(*form, "Label11"), "DOWNLOAD COMPLETED..");
  EXPECT_EQ(test::ReadFile(places.programFolder / "libZarnMathLIB.so"), library);
  EXPECT_EQ(test::ListFolder(places.downloadFolder), std::set<std::string>{"libZarnMathLIB.so"});
  struct stat info {};
  ASSERT_EQ(::lstat(places.downloadFolder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  form->close();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], places.downloadFolder / "libZarnMathLIB.so");
}

// A system install: the program's folder is not written; downloads go to the user's cache.
TEST_F(Window, SystemInstallDownloadsToTheUsersCache) {
  Offer(1.5f, 5000);
  UpdaterPlaces places = ChooseUpdaterPlaces(AppFolder() / "program", "ZarnXUpdateManager", false,
                                             AppFolder() / "config", AppFolder() / "cache");
  std::filesystem::create_directories(places.programFolder);
  auto form = Open(Settings(), places);
  Check(*form);
  ASSERT_EQ(Text(*form, "Label11"), "DOWNLOAD COMPLETED..");
  EXPECT_TRUE(test::ListFolder(places.programFolder).empty());
  EXPECT_EQ(test::ListFolder(places.downloadFolder), std::set<std::string>{"setup.exe"});
  EXPECT_TRUE(std::filesystem::exists(places.settingsFile));  // the serial, in the user's file
  form->close();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], places.downloadFolder / "setup.exe");
}

}  // namespace
}  // namespace zarnx
