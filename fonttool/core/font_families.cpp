/*
 * Lists the installed font families and maps a wanted family name onto an index in such a list.
 * InstalledFontFamilies leaves out private families, folds foundry variants through UniqueFamilies
 * and sorts the result without regard to case. ChooseFamily and PickFamily then search that list.
 * When no listed name matches, both fall back through StandIn to whatever family the font system
 * resolves the name to.
 */
#include "font_families.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

#include <algorithm>
#include <tuple>

namespace runefold {

QStringList UniqueFamilies(const QStringList& names) {
  QStringList families;
  for (const QString& name : names) {
    QString family = name;
    // Qt names a family that several foundries provide "Family [Foundry]", once per foundry.
    if (family.endsWith(u']')) {
      // Cuts at the last " [", so "Family [Foundry]" becomes "Family"; open > 0 keeps a name that
      // starts with " [" whole instead of emptying it.
      const qsizetype open = family.lastIndexOf(QStringLiteral(" ["));
      if (open > 0) family.truncate(open);
    }
    // A family that several foundries provide keeps the place of its first entry.
    if (!families.contains(family)) families.append(family);
  }
  return families;
}

QStringList InstalledFontFamilies() {
  QStringList names;
  for (const QString& family : QFontDatabase::families()) {
    if (!QFontDatabase::isPrivateFamily(family)) names.append(family);
  }
  QStringList families = UniqueFamilies(names);
  // A stable sort keeps the database's order for names that differ only in case.
  std::stable_sort(families.begin(), families.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  return families;
}

int FindItemStartingWith(const QStringList& items, const QString& text) {
  if (text.isEmpty()) return -1;
  for (int i = 0; i < items.size(); ++i) {
    if (items[i].startsWith(text, Qt::CaseInsensitive)) return i;
  }
  return -1;
}

namespace {

FamilyChoice StandIn(const QStringList& families, const QString& wanted) {
  // What a font request for the name resolves to: on Linux fontconfig's choice for it.
  const int substitute = static_cast<int>(families.indexOf(QFontInfo(QFont(wanted)).family()));
  // Sets substituted even when the resolved family is not listed and index 0 is used instead.
  return {substitute >= 0 ? substitute : 0, true};
}

}  // namespace

FamilyChoice ChooseFamily(const QStringList& families, const QString& wanted) {
  if (families.isEmpty()) return {};
  if (wanted.isEmpty()) return {0, false};
  const int found = FindItemStartingWith(families, wanted);
  if (found >= 0) return {found, false};
  return StandIn(families, wanted);
}

FamilyChoice PickFamily(const QStringList& families, const QString& wanted) {
  if (families.isEmpty()) return {};
  const QString name = wanted.trimmed();
  if (name.isEmpty()) return {0, false};
  int best = -1;
  // Lower is better: (not the sans-serif member, words, length).
  std::tuple<bool, qsizetype, qsizetype> bestRank;
  for (int i = 0; i < families.size(); ++i) {
    const QString& family = families[i];
    // An exact match wins at once, even over a better-ranked prefix match listed earlier.
    if (family.compare(name, Qt::CaseInsensitive) == 0) return {i, false};
    if (!family.startsWith(name, Qt::CaseInsensitive)) continue;
    const QString rest = family.mid(name.size()).trimmed();
    // Tuples compare left to right and false sorts first. For "DejaVu", "DejaVu Sans" (rest
    // "Sans") ranks {false,1,11} and beats "DejaVu Sans Mono" at {true,2,16}. Because the
    // comparison is a strict <, ties keep the first listed.
    const std::tuple<bool, qsizetype, qsizetype> rank{rest.compare(QStringLiteral("Sans"), Qt::CaseInsensitive) != 0,
                                                      family.count(u' '), family.size()};
    if (best < 0 || rank < bestRank) {
      best = i;
      bestRank = rank;
    }
  }
  if (best >= 0) return {best, false};
  return StandIn(families, name);
}

}  // namespace runefold
