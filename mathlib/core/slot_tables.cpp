#include "core/slot_tables.h"

#include "core/assert.h"

namespace zarn {

namespace {
constexpr int kMaxOwners = 8;
// Function-local so registration from other files' static initializers is order-safe.
struct Registry {
  SlotTableReset resets[kMaxOwners] = {};
  int count = 0;
};
Registry& GetRegistry() {
  static Registry registry;
  return registry;
}
}  // namespace

bool RegisterSlotTableReset(SlotTableReset reset) {
  Registry& r = GetRegistry();
  // The owners are the library's own files: more of them than places is a wiring bug.
  ZARN_ASSERT(reset && r.count < kMaxOwners);
  if (!reset || r.count >= kMaxOwners) return false;
  r.resets[r.count++] = reset;
  return true;
}

void ResetAllSlotTables() {
  Registry& r = GetRegistry();
  for (int i = 0; i < r.count; ++i) r.resets[i]();
}

}  // namespace zarn
