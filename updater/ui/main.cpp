// ZarnXUpdateManager [--unattended]
//
// --unattended runs the whole update without a person: it checks at once, accepts an offered
// update, and closes the window when the check or the download has ended, which starts a
// verified setup file exactly as EXIT would. The final state goes to standard output; the exit
// status is 0 when a setup was started or there was no update, 1 otherwise.
//
// One updater per user at a time: a lock in the download folder (QLockFile, freed when its
// holder dies). A second one says that one is already running and ends (status 3), so two never
// download or start the setup side by side. Holding the lock, the updater removes the partial
// files a killed download left behind.
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include "core/download_folder.h"
#include "core/settings_files.h"
#include "ui/form1.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const bool unattended = app.arguments().contains(QStringLiteral("--unattended"));

  const QFileInfo program(QCoreApplication::applicationFilePath());
  const zarnx::UpdaterPlaces places = zarnx::LocateUpdaterPlaces(
      program.absolutePath().toStdString(), program.completeBaseName().toStdString());

  // Without a private folder there is no lock, but no download either: the window says why.
  std::unique_ptr<QLockFile> lock;
  if (zarnx::PreparePrivateFolder(places.downloadFolder).empty()) {
    lock = std::make_unique<QLockFile>(QString::fromStdString(
        (places.downloadFolder / (program.completeBaseName().toStdString() + ".lock")).string()));
    lock->setStaleLockTime(0);  // stale only when its holder is gone, however long it runs
    if (!lock->tryLock(0)) {
      const QString text = QStringLiteral("ZarnX Updater is already running; this one closes.");
      if (unattended) {
        std::printf("UPDATER ALREADY RUNNING: %s\n", text.toLocal8Bit().constData());
      } else {
        QMessageBox::information(nullptr, QString::fromLatin1(zarnx::kWindowCaption), text);
      }
      return 3;
    }
    zarnx::RemoveStalePartFiles(places.downloadFolder);
  }

  zarnx::Form1::Hooks hooks;
  zarnx::Form1* window = nullptr;
  if (unattended) {
    hooks.confirmUpdate = [](const QString&, const QString&) { return true; };
    hooks.warn = [](const QString&, const QString& text) {
      std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    };
    // Once the window waits for the user, the run is over: close it (EXIT) from the event
    // loop, after the current event has been handled.
    hooks.settled = [&window] {
      QTimer::singleShot(0, [&window] {
        if (window && !window->IsBusy()) window->close();
      });
    };
  }
  zarnx::Form1 form(zarnx::LoadUpdaterSettings(places), places, hooks);
  window = &form;
  form.show();
  if (unattended) QTimer::singleShot(0, &form, &zarnx::Form1::CheckNow);
  const int status = app.exec();
  if (!unattended) return status;

  std::printf("%s\n", form.StateText().toLocal8Bit().constData());
  const bool noUpdate = form.StateText().startsWith(QStringLiteral("NO UPDATE AVAILABLE"));
  return form.StartedSetup() || noUpdate ? 0 : 1;
}
