#pragma once
// The installed font families as the font lists show them: each family once (a family installed
// by several foundries is listed once, not once per foundry), sorted without regard to case,
// private (system-internal) families left out.
#include <QStringList>

namespace runefold {

QStringList InstalledFontFamilies();
// The family names of `names` as the font database gives them ("Family [Foundry]" for a family
// that several foundries provide), each family once, in their first order.
QStringList UniqueFamilies(const QStringList& names);
// The index of the first item that begins with `text`, compared without case; -1 for an empty
// text or when none does ("arial" finds "Arial" before "Arial Black" in a sorted list).
int FindItemStartingWith(const QStringList& items, const QString& text);

// The family a wanted name stands for in `families`: the first item that begins with it (as
// above); else the family the system's font matching puts in its place (fontconfig, whose
// metric-compatible aliases give Liberation Sans for Arial, Liberation Serif for Times New Roman,
// Liberation Mono for Courier New), when that one is listed; else the first family (also for an
// empty name). `index` is -1 only for an empty list; `substituted` says that a wanted name was
// not found and another family stands in for it.
struct FamilyChoice {
  int index = -1;
  bool substituted = false;
};
FamilyChoice ChooseFamily(const QStringList& families, const QString& wanted);

// The command line's choice (the sheet and the atlas mode alike), where a name typed by hand or
// in a build script should land on the family meant: a family of exactly that name (without
// regard to case); else, of the families that begin with it, the sans-serif member ("DejaVu"
// gives "DejaVu Sans", "Free" gives "FreeSans"), else the one with the fewest words, then the
// shortest, then the first listed; else the system's stand-in as ChooseFamily finds it (then
// `substituted` is set and the caller says so).
FamilyChoice PickFamily(const QStringList& families, const QString& wanted);

}  // namespace runefold
