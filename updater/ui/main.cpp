// ZarnXUpdateManager [--unattended]
//
// --unattended runs the whole update without a person: it checks at once, accepts an offered
// update, and closes the window when the check or the download has ended, which starts a
// verified setup file exactly as EXIT would. The final state goes to standard output; the exit
// status is 0 when a setup was started or there was no update, 1 otherwise.
#include <cstdio>

#include <QApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>

#include "core/settings_files.h"
#include "ui/form1.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const bool unattended = app.arguments().contains(QStringLiteral("--unattended"));

  const QFileInfo program(QCoreApplication::applicationFilePath());
  const zarnx::UpdaterPlaces places = zarnx::LocateUpdaterPlaces(
      program.absolutePath().toStdString(), program.completeBaseName().toStdString());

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
