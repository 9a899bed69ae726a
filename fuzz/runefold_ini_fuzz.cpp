// Runefold's settings file on arbitrary bytes, through clsINIFile as the program uses it: every
// key the main window reads at start, with its getter; then a write of one key, after which that
// key reads back as written and every other key of the file reads as before; then a key delete
// and a section delete. The file is the fuzzer's input written to a scratch path first.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "ini_document.h"
#include "ini_file.h"

namespace {

// In memory where the system offers it: every write goes through QSaveFile, which syncs to disk.
// Removed again when the process ends.
const QString& ScratchFile() {
  static const struct Scratch {
    QString path = (QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath()) +
                   QStringLiteral("/zarn-fuzz-runefold-%1.INI").arg(getpid());
    ~Scratch() { QFile::remove(path); }
  } scratch;
  return scratch.path;
}

void WriteScratch(const uint8_t* data, size_t size) {
  QFile file(ScratchFile());
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) __builtin_trap();
  file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
}

// Every (section, key) the document holds, with its value.
std::vector<std::pair<std::pair<QString, QString>, QString>> AllValues(const runefold::IniDocument& doc) {
  std::vector<std::pair<std::pair<QString, QString>, QString>> values;
  QString section;
  for (const QString& line : doc.Lines()) {
    const QString t = line.trimmed();
    if (t.startsWith(u'[') && t.contains(u']')) {
      section = t.mid(1, t.indexOf(u']') - 1).trimmed();
      continue;
    }
    const QString key = t.left(t.indexOf(u'=')).trimmed();
    if (key.isEmpty() || key.startsWith(u';')) continue;
    if (auto value = doc.Value(section, key)) values.push_back({{section, key}, *value});
  }
  return values;
}

void ReadEverySetting(runefold::clsINIFile& ini) {
  const QString s = QStringLiteral("Settings");
  ini.GetInteger(QStringLiteral("DrawGrid"), s, 0);
  ini.GetInteger(QStringLiteral("TextureListIdx"), s, 3);
  ini.GetLong(QStringLiteral("BackgroundColor"), s, 0);
  ini.GetLong(QStringLiteral("ForegroundColor"), s, 16777215);
  ini.GetBoolean(QStringLiteral("FontSmoothing"), s, false);
  ini.GetInteger(QStringLiteral("CharacterSetMode"), s, 0);
  ini.GetSingle(QStringLiteral("Version"), s, 0.0f);
  ini.GetDouble(QStringLiteral("Size0"), s, 0.0);
  ini.GetCurrency(QStringLiteral("Size1"), s);
  ini.GetValue(QStringLiteral("LastSavePath"), s);
  for (int i = 0; i < 2; ++i) {
    const QString n = QString::number(i);
    ini.GetString(QStringLiteral("Font") + n, s, QStringLiteral("Arial"));
    ini.GetInteger(QStringLiteral("Size") + n, s, 0);
    ini.GetInteger(QStringLiteral("Align") + n, s, 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteScratch(data, size);
  runefold::clsINIFile ini;
  ini.SetFilename(ScratchFile());
  ini.SetSection(QStringLiteral("Settings"));
  ReadEverySetting(ini);

  const auto before = AllValues(runefold::IniDocument::Load(ScratchFile()));
  // A value as the program writes them: one line, no blanks or quotes at its ends.
  const QString written = QStringLiteral("C:\\Fonts\\%1").arg(size);
  ini.SaveSetting(QStringLiteral("LastSavePath"), QStringLiteral("Settings"), written);
  if (ini.GetString(QStringLiteral("LastSavePath"), QStringLiteral("Settings"), {}) != written)
    __builtin_trap();
  const runefold::IniDocument after = runefold::IniDocument::Load(ScratchFile());
  for (const auto& [name, value] : before) {
    if (name.first.compare(QStringLiteral("Settings"), Qt::CaseInsensitive) == 0 &&
        name.second.compare(QStringLiteral("LastSavePath"), Qt::CaseInsensitive) == 0) {
      continue;
    }
    if (after.Value(name.first, name.second) != value) __builtin_trap();
  }

  ini.DeleteKey(QStringLiteral("Font0"), QStringLiteral("Settings"));
  ini.DeleteSection(QStringLiteral("Settings"));
  ReadEverySetting(ini);
  return 0;
}
