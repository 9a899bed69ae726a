#include "sheet_layout.h"

#include "number_format.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace runefold {
namespace {

template <typename T>
T Clamped(long long value, int& count) {
  const long long lo = std::numeric_limits<T>::min();
  const long long hi = std::numeric_limits<T>::max();
  if (value < lo || value > hi) {
    ++count;
    return static_cast<T>(std::clamp(value, lo, hi));
  }
  return static_cast<T>(value);
}

long long Rounded(double value) { return static_cast<long long>(RoundHalfEven(value)); }

}  // namespace

std::uint8_t Clamp::ToByte(long long value) { return Clamped<std::uint8_t>(value, count); }
std::int16_t Clamp::ToInt16(long long value) { return Clamped<std::int16_t>(value, count); }

int CellSize(int textureSize) { return static_cast<int>(RoundHalfEven(textureSize / 16.0)); }
int CellFontSet(CharSetMode mode, int cell) { return mode == CharSetMode::Full ? 0 : cell / 128; }
int CellCode(CharSetMode mode, int cell) { return mode == CharSetMode::Full ? cell : cell % 128 + 32; }
int FirstCode(CharSetMode mode) { return mode == CharSetMode::Full ? 0 : 32; }
int LastCode(CharSetMode mode) { return mode == CharSetMode::Full ? 255 : 159; }

CellPlace PlaceCell(int i, long long w, long long h, int align, int cell) {
  const long long left = static_cast<long long>(cell) * (i % 16);
  CellPlace place;
  if (align == kAlignLeft) {
    place.x = left;
  } else if (align == kAlignRight) {
    place.x = left + cell - w;
  } else {
    place.x = left + Rounded(static_cast<double>(cell - w) / 2.0);
  }
  place.y = Rounded(static_cast<double>(cell) * (i / 16) + static_cast<double>(cell - h) / 2.0);
  return place;
}

void RecordCell(SheetTables& tables, int i, long long w, long long x, Clamp& clamp) {
  const auto at = static_cast<std::size_t>(i);
  tables.charWidths[at] = clamp.ToByte(w);
  const ABC& abc = tables.abcWidths[at];
  CharMetric& m = tables.charMetrics[at];
  m.x = clamp.ToInt16(x);
  m.abcA = clamp.ToInt16(abc.abcA);
  m.abcB = clamp.ToInt16(abc.abcB);
  m.abcC = clamp.ToInt16(abc.abcC);
}

double FitSizeToCell(const std::function<TextExtent(double points)>& measure, int cell) {
  auto fits = [&](double points) {
    const TextExtent e = measure(points);
    return cell >= e.width && cell >= e.height;
  };
  const TextExtent at100 = measure(100.0);
  const double largest = std::max(at100.width, at100.height);
  int step = 198;  // step k is the size 1 + k / 2
  if (largest > 0.0) {
    const double predicted = 100.0 * cell / largest;
    step = std::clamp(static_cast<int>(std::floor((predicted - 1.0) * 2.0)), 0, 198);
  }
  if (fits(1.0 + step * 0.5)) {
    while (step < 198 && fits(1.0 + (step + 1) * 0.5)) ++step;
  } else {
    while (step > 0 && !fits(1.0 + (step - 1) * 0.5)) --step;
    step = std::max(step - 1, 0);
  }
  return 1.0 + step * 0.5;
}

int WidestCode(const std::function<double(int code)>& width, int firstCode, int lastCode) {
  int widest = firstCode;
  long long best = 0;
  for (int code = firstCode; code <= lastCode; ++code) {
    if (code == 9 || code == 10 || code == 13) continue;
    const long long w = Rounded(width(code));
    if (w > best) {
      best = w;
      widest = code;
    }
  }
  return widest;
}

}  // namespace runefold
