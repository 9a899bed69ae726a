#pragma once
// The Runefold program itself, run as a build script would run it.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

namespace runefold::test {

struct ProgramRun {
  int exitCode = -1;
  bool crashed = false;
  QByteArray out;
  QString err;
};

struct RunOptions {
  std::function<void(QProcess&)> started;  // called once the program runs (to feed or time it)
  std::function<void()> inChild;           // runs in the child before the program starts
  QString program = QStringLiteral(RUNEFOLD_BINARY);
  QString workingDirectory;                // empty: the test's own
};

inline ProgramRun RunProgram(const QStringList& args, const RunOptions& options = {}) {
  QProcess process;
  if (options.inChild) process.setChildProcessModifier(options.inChild);
  if (!options.workingDirectory.isEmpty()) process.setWorkingDirectory(options.workingDirectory);
  process.start(options.program, args);
  ProgramRun run;
  if (!process.waitForStarted(30000)) return run;
  if (options.started) options.started(process);
  process.waitForFinished(120000);
  run.exitCode = process.exitCode();
  run.crashed = process.exitStatus() != QProcess::NormalExit;
  run.out = process.readAllStandardOutput();
  run.err = QString::fromLocal8Bit(process.readAllStandardError());
  return run;
}

}  // namespace runefold::test
