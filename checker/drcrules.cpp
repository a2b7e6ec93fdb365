// Rules of the pass in work as the check engine reads them (see drcrules.h).
#include "checker/drcrules.h"

#include <cmath>

#include "checker/rules.h"

// Holds the rules of the current pass and derives them from the floats at rulptr. getrules
// converts each value with dcrltoi, then builds the spacing table and the least and greatest
// spacing from the results, so rulptr must be set before it is called.
float* rulptr = nullptr;
int16_t minpdi = 0, minpsz = 0, minvdi = 0, minvsz = 0, mintrz = 0;
int16_t pad2pad = 0, pad2lin = 0, lin2lin = 0, edg2pad = 0, edg2lin = 0;
int16_t minsp = 0, maxsp = 0;
uint8_t islintrc = 0;
int16_t Sprules[DRC_NTYPES][DRC_NTYPES];

int16_t dcrltoi(float value) {
  // Handled first because a NaN fails both range tests and would reach the cast, where the result
  // is undefined.
  if (std::isnan(value)) return 0;
  if (value >= 32767.0f) return 32767;
  if (value <= -32768.0f) return -32768;
  return static_cast<int16_t>(value);  // truncates toward zero
}

int getrules() {
  if (!rulptr) return -1;
  const float* r = rulptr;
  minpdi = dcrltoi(r[RL_PADSIZE]);
  minpsz = dcrltoi(r[RL_ASYMPAD]);
  minvdi = dcrltoi(r[RL_VIASIZE]);
  minvsz = minvdi;
  mintrz = dcrltoi(r[RL_WIREWIDTH]);
  pad2pad = dcrltoi(r[RL_PADSPACE]);
  pad2lin = dcrltoi(r[RL_PADWIRE]);
  lin2lin = dcrltoi(r[RL_WIRESPACE]);
  edg2pad = dcrltoi(r[RL_PADEDGE]);
  edg2lin = dcrltoi(r[RL_WIREEDGE]);

  // The table is symmetric, so a pair may be looked up in either order.
  const int16_t tab[DRC_NTYPES][DRC_NTYPES] = {
      {pad2pad, pad2pad, pad2lin, edg2pad, pad2lin},
      {pad2pad, pad2pad, pad2lin, edg2pad, pad2lin},
      {pad2lin, pad2lin, lin2lin, edg2lin, lin2lin},
      {edg2pad, edg2pad, edg2lin, -1, edg2lin},
      {pad2lin, pad2lin, lin2lin, edg2lin, -1},
  };
  for (int i = 0; i < DRC_NTYPES; ++i)
    for (int j = 0; j < DRC_NTYPES; ++j) Sprules[i][j] = tab[i][j];

  // Taken from the five rules, not the table, whose -1 entries would become the minimum.
  const int16_t sp[5] = {pad2pad, pad2lin, lin2lin, edg2pad, edg2lin};
  minsp = maxsp = sp[0];
  for (int16_t v : sp) {
    if (v < minsp) minsp = v;
    if (v > maxsp) maxsp = v;
  }
  islintrc = 1;
  return 0;
}
