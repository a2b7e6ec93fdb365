// Part files for the translator's tests: a two-pad part of the fixture
// writer with its pins renamed and as many as asked for, each pin a pad
// 40 units to the right of the one before.
#pragma once
#include <string>
#include <vector>

#include "support/fixwriter.h"

namespace pltest {

inline Fixpart plpart(const std::vector<std::string>& names) {
  Fixpart p = fixsamplepart();
  const Fixpin first = p.pins.front();
  p.pins.clear();
  Fixblock parm;
  parm.elems = {p.parmpics.front().blocks.front().elems.front()};
  int16_t x = first.x;
  for (const std::string& n : names) {
    Fixpin pin = first;
    pin.name = fixnam8(n);
    pin.x = x;
    x = static_cast<int16_t>(x + 40);
    p.pins.push_back(pin);
    std::string field = n;
    field.resize(8, ' ');
    const std::vector<Fixword> w = fixbytes(field);
    parm.elems.push_back(w[0]);
    parm.elems.push_back(w[1]);
  }
  p.parmpics.front().blocks = {parm};
  p.cmp.x2 = static_cast<int16_t>(x + 20);
  return p;
}

// The bytes of a part file with pins 1 to n.
inline std::vector<uint8_t> plpartfile(int n) {
  std::vector<std::string> names;
  for (int i = 1; i <= n; i++) names.push_back(std::to_string(i));
  return fixwriteprt(fixbare(), plpart(names));
}

}  // namespace pltest
