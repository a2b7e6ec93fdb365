// The logical-line reader of the cross-reference file and the pin list. A
// physical line loses its line end and everything from the comment
// character on; a line that ends with the continuation character goes on
// with the next one. The tokens of a logical line are kept one after the
// other in chained blocks, each token whole in one block.
#include <cstring>
#include <string>

#include "pinlist/plcons.h"
#include "pinlist/solvik.h"

namespace {

enum : uint32_t { PLBLKSZ = 100 };  // bytes of text in a usual block

void pltrim(std::string* s) {
  size_t b = 0, e = s->size();
  while (b < e && (*s)[b] == ' ') b++;
  while (e > b && (*s)[e - 1] == ' ') e--;
  *s = s->substr(b, e - b);
}

// Appends a token to the list, chaining a new block when it does not fit.
bool plstore(Pltok** head, Pltok** tail, const std::string& tok) {
  const std::string t = tok.empty() ? std::string(" ") : tok;
  const uint32_t need = static_cast<uint32_t>(t.size()) + 1;
  // A block keeps one byte for the empty token that ends its tokens.
  if (!*tail || (*tail)->size - (*tail)->used < need + 1) {
    Pltok* blk = plnewblk(need + 1);
    if (!blk) return false;
    if (*tail) (*tail)->next = blk;
    else *head = blk;
    *tail = blk;
  }
  std::memcpy((*tail)->text() + (*tail)->used, t.c_str(), need);
  (*tail)->used += need;
  return true;
}

}  // namespace

// Reads a physical line of any length; false at the end of the file with
// nothing read. Only a real line end is removed.
bool plphys(Pfile* f, std::string* line) {
  line->clear();
  int c;
  bool any = false;
  while ((c = pfgetc(f)) != -1) {
    any = true;
    if (c == '\n') return true;
    line->push_back(static_cast<char>(c));
  }
  return any;
}

Pltok* plnewblk(size_t need) {
  const uint32_t size = need > PLBLKSZ ? static_cast<uint32_t>(need) : PLBLKSZ;
  auto* blk = static_cast<Pltok*>(sycalloc(1, sizeof(Pltok) + size));
  if (!blk) return nullptr;
  blk->next = nullptr;
  blk->size = size;
  blk->used = 0;
  return blk;
}

int plfretok(Pltok* list) {
  int ok = 1;
  while (list) {
    Pltok* next = list->next;
    if (syfree(list) != 0) ok = 0;
    list = next;
  }
  return ok;
}

std::vector<std::string> pltokens(const Pltok* list) {
  std::vector<std::string> out;
  for (const Pltok* b = list; b; b = b->next) {
    uint32_t i = 0;
    while (i < b->used) {
      out.emplace_back(b->text() + i);
      i += static_cast<uint32_t>(std::strlen(b->text() + i)) + 1;
    }
  }
  return out;
}

int plrdline(Pfile* f, Pltok** list, int* count, char comment, char cont, char sep) {
  Pltok* head = nullptr;
  Pltok* tail = nullptr;
  int n = 0;
  std::string tok;
  std::string line;
  *list = nullptr;
  *count = 0;
  while (plphys(f, &line)) {
    const size_t cpos = line.find(comment);
    if (cpos != std::string::npos) line.resize(cpos);
    pltrim(&line);
    if (line.empty()) continue;
    const bool more = line.back() == cont;
    if (more) line.pop_back();
    line.push_back(sep);
    // The continuation character is special only as the last one of a line:
    // it ends no token, and the logical line goes on with the next line.
    bool skip = false;
    for (char c : line) {
      if (skip && c == ' ') continue;
      skip = false;
      if (c == sep) {
        pltrim(&tok);
        if (!plstore(&head, &tail, tok)) {
          plfretok(head);
          return -1;
        }
        n++;
        tok.clear();
        skip = true;
      } else {
        tok.push_back(c);
      }
    }
    if (!more) {
      *list = head;
      *count = n;
      return 1;
    }
  }
  *list = head;
  *count = n;
  return 0;
}
