// The file-name extension rules shared by the field editor (uisetext,
// uiaddext) and the start-up prompts (uiforext, uidefext). Both look at the
// last path component only, at its first 40 characters; they differ in
// whether a pair of dots is passed over whole.
#pragma once
#include <cstddef>
#include <cstring>
#include <string>

namespace uiext {

// Where the extension's dot is, or npos: the first '.' of the last path
// component within its first 40 characters, with pairs of dots passed over
// when `pairs` is set.
inline size_t dot(const std::string& name, bool pairs) {
  size_t start = name.find_last_of("\\/:");
  start = start == std::string::npos ? 0 : start + 1;
  for (size_t i = start; i < name.size() && i - start < 40; i++) {
    if (name[i] != '.') continue;
    if (pairs && i + 1 < name.size() && name[i + 1] == '.') {
      i++;
      continue;
    }
    return i;
  }
  return std::string::npos;
}

// The extension (with its dot) forced onto the name (`force`), or added when
// it has none. 0.
inline int put(std::string& name, const char* ext, bool force, bool pairs) {
  const size_t d = dot(name, pairs);
  if (d == std::string::npos) name += ext;
  else if (force && name.compare(d, std::string::npos, ext) != 0) name = name.substr(0, d) + ext;
  return 0;
}

// The same on a caller's buffer of size bytes; -1 (name unchanged) when the
// result would not fit.
inline int put(char* name, size_t size, const char* ext, bool force, bool pairs) {
  std::string s(name);
  put(s, ext, force, pairs);
  if (s.size() + 1 > size) return -1;
  std::memcpy(name, s.c_str(), s.size() + 1);
  return 0;
}

}  // namespace uiext
