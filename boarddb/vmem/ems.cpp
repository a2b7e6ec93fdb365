// Expanded memory: the LIM manager's calls the page manager needs, and the
// mapping workaround for managers whose four frame slots do not show one
// logical page alike. Such a manager (found by emtest) gets one spare logical
// page 0; every page the ring uses is shifted up by one, and before a page is
// mapped into a slot any other slot holding it is parked on the spare, so no
// logical page of the ring is ever mapped into two slots at once. Every
// mapping goes through emmap, which keeps the table of what each slot holds.
#include <cstring>

#include "boarddb/vmem/vmem.h"
#include "platform/dos.h"

namespace {

// The manager's device name in the segment of the interrupt 67h vector.
constexpr char kEmsName[8] = {'E', 'M', 'M', 'X', 'X', 'X', 'X', '0'};
constexpr int kEmsNameOff = 10;

void emforget() {
  for (int32_t& s : vmstate.emsslot) s = -1;
}

}  // namespace

int emcheck() {
  const uint8_t* seg = pfint67seg();
  if (!seg || std::memcmp(seg + kEmsNameOff, kEmsName, sizeof kEmsName) != 0) return 0x80;
  if (!vmstate.emsframeok) {
    uint16_t frame = 0;
    const int st = ems_frame(&frame);
    if (st != 0) return st;
    vmstate.emsframe = frame;
    vmstate.emsframeok = 1;
  }
  return 0;
}

int emtest(int32_t* usable, int32_t* total) {
  vmstate.emsnoals = 0;
  uint16_t unalloc = 0, all = 0;
  int st = ems_counts(&unalloc, &all);
  if (st != 0) return st;
  if (total) *total = all;
  uint16_t h = 0;
  st = ems_alloc(unalloc, &h);
  if (st != 0) return st;
  // Page 0 through each slot in turn, each time tagged with the slot number:
  // a manager whose slots alias shows the last tag through slot 0.
  for (uint8_t s = 0; s < EMS_SLOTS; s++) {
    st = ems_map(h, s, 0);
    if (st != 0) {
      ems_free(h);
      return st;
    }
    ems_slot(s)[0] = s;
  }
  emforget();
  st = ems_map(h, 0, 0);
  if (st != 0) {
    ems_free(h);
    return st;
  }
  int32_t n = unalloc;
  if (ems_slot(0)[0] != EMS_SLOTS - 1) {
    vmstate.emsnoals = 1;
    n--;
  }
  st = ems_free(h);
  if (st != 0) return st;
  if (usable) *usable = n;
  return 0;
}

int emalloc(int32_t n) {
  const int32_t want = n + (vmstate.emsnoals ? 1 : 0);
  if (want <= 0 || want > 0xFFFF) return 0x87;
  uint16_t h = 0;
  const int st = ems_alloc(static_cast<uint16_t>(want), &h);
  if (st != 0) return st;
  vmstate.emshnd = h;
  vmstate.emshave = 1;
  emforget();
  return 0;
}

int emfree() {
  if (!vmstate.emshave) return 0;
  const int st = ems_free(vmstate.emshnd);
  vmstate.emshave = 0;
  emforget();
  return st;
}

// emmap with the workaround on (or a slot out of range): the whole mapping.
int emmapals(int slot, int32_t logical, uint8_t** address) {
  if (slot < 0 || slot >= static_cast<int>(EMS_SLOTS)) return 0x8B;
  int32_t lp = logical;
  if (vmstate.emsnoals) {
    lp++;
    for (int s = 0; s < static_cast<int>(EMS_SLOTS); s++) {
      if (s == slot || vmstate.emsslot[s] != lp) continue;
      const int st = ems_map(vmstate.emshnd, static_cast<uint8_t>(s), 0);
      if (st != 0) return st;
      vmstate.emsslot[s] = 0;
    }
  }
  if (lp < 0 || lp > 0xFFFE) return 0x8A;
  const int st = ems_map(vmstate.emshnd, static_cast<uint8_t>(slot), static_cast<uint16_t>(lp));
  if (st != 0) return st;
  vmstate.emsslot[slot] = lp;
  if (address) *address = ems_slot(static_cast<uint8_t>(slot));
  return 0;
}
