// Recording msstatus of the test programs.
#include "support/msstatus.h"

#include <algorithm>

namespace {

// The function-local static is built on first use, so a status message sent during another file's
// static initialisation is still recorded.
std::vector<std::string>& msstatbuf() {
  static std::vector<std::string> log;
  return log;
}

}  // namespace

// A null text is logged as an empty string.
void msstatus(const char* text) { msstatbuf().emplace_back(text ? text : ""); }

const std::vector<std::string>& msstatlog() { return msstatbuf(); }

void msstatclr() { msstatbuf().clear(); }

int msstatcnt(const std::string& text) {
  const auto& log = msstatbuf();
  return static_cast<int>(std::count(log.begin(), log.end(), text));
}
