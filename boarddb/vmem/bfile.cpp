// Buffered file access: the two-buffer write-back ring shared by every file
// opened through bfopen. The ring head is the most recently used buffer; the
// node before it is the next one to be replaced.
#include "boarddb/vmem/bfile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "console/sys/sys.h"

namespace {

// One buffer of the ring.
struct Bfnode {
  uint8_t* data;   // the buffer
  int32_t start;   // file offset of data[0], a multiple of size; -1 empty
  int32_t end;     // file offset just past the last valid byte held; -1 empty
  int16_t dirty;   // 1 when the buffer holds bytes not yet written
  int handle;      // file the buffer belongs to; -1 empty
  int16_t size;    // buffer size in bytes: 8192 down to 512
  int16_t mask;    // size - 1
  Bfnode* next;    // ring links; next is the less recently used direction
  Bfnode* prev;
};

enum : int32_t { BFMAXSIZE = 8192, BFMINSIZE = 512 };

Bfnode* bfhead = nullptr;        // most recently used buffer; null when none exist
std::vector<int> bfhandles;      // handles opened through bfopen and not yet closed
void* (*bfalloc)(size_t) = nullptr;  // test replacement of symalloc

void* bfgetmem(size_t size) { return bfalloc ? bfalloc(size) : symalloc(size); }

void bfempty(Bfnode* n) {
  n->handle = -1;
  n->start = -1;
  n->end = -1;
  n->dirty = 0;
}

void bfunlink(Bfnode* n) {
  n->prev->next = n->next;
  n->next->prev = n->prev;
  n->next = n->prev = n;
}

// Inserts n before the head (where the least recently used node sits); the
// first node forms the ring alone and becomes the head.
void bflinkbefore(Bfnode* n) {
  if (!bfhead) {
    n->next = n->prev = n;
    bfhead = n;
    return;
  }
  n->next = bfhead;
  n->prev = bfhead->prev;
  bfhead->prev->next = n;
  bfhead->prev = n;
}

void bffreering() {
  if (!bfhead) return;
  Bfnode* n = bfhead;
  do {
    Bfnode* next = n->next;
    syfree(n->data);
    syfree(n);
    n = next;
  } while (n != bfhead);
  bfhead = nullptr;
}

// Empties every buffer of the handle, dirty or not.
void bfdrop(int handle) {
  if (!bfhead) return;
  Bfnode* n = bfhead;
  do {
    if (n->handle == handle) bfempty(n);
    n = n->next;
  } while (n != bfhead);
}

// Frees every buffer, but only when no file is open through bfopen.
void bffree() {
  if (bfhandles.empty()) bffreering();
}

// Makes the two buffers, halving their size while a buffer cannot be had.
// 0 with two buffers, or with one when the second node cannot be had; -99.
int bfinit() {
  for (int32_t size = BFMAXSIZE; size >= BFMINSIZE; size /= 2) {
    bool retry = false;
    for (int i = 0; i < 2 && !retry; ++i) {
      auto* n = static_cast<Bfnode*>(bfgetmem(sizeof(Bfnode)));
      if (!n) {
        if (bfhead) return 0;
        return -99;
      }
      n->data = static_cast<uint8_t*>(bfgetmem(static_cast<size_t>(size)));
      if (!n->data) {
        syfree(n);
        bffreering();
        retry = true;
        break;
      }
      bfempty(n);
      n->size = static_cast<int16_t>(size);
      n->mask = static_cast<int16_t>(size - 1);
      bflinkbefore(n);
    }
    if (!retry) return 0;
  }
  return -99;
}

// Writes the node's valid bytes back to its file and empties it; -99 when the
// file cannot be positioned or not every byte is written (the node then keeps
// its contents).
int bfwback(Bfnode* n) {
  if (sylseek(n->handle, n->start, 0) != n->start) return -99;
  int32_t len = n->end - n->start;
  if (len > 0 && sywrite(n->handle, n->data, static_cast<unsigned>(len)) != len) return -99;
  bfempty(n);
  return 0;
}

// The buffer that holds the block of offset in the handle's file, loaded when
// needed, as the new head; null on failure.
Bfnode* bfgetbuf(int handle, int32_t offset) {
  if (!bfhead || offset < 0) return nullptr;
  int32_t start = offset - (offset & bfhead->mask);
  if (bfhead->handle == handle && bfhead->start == start) return bfhead;
  for (Bfnode* n = bfhead->next; n != bfhead; n = n->next) {
    if (n->handle == handle && n->start == start) {
      bfunlink(n);
      bflinkbefore(n);
      bfhead = n;
      return n;
    }
  }
  Bfnode* n = bfhead->prev;
  bfhead = n;
  if (n->dirty && bfwback(n) != 0) return nullptr;
  bfempty(n);
  if (sylseek(handle, start, 0) != start) return nullptr;
  int got = syread(handle, n->data, static_cast<unsigned>(n->size));
  // A failed read leaves the node empty: treating it as the end of the file
  // would let a later write-back overwrite the file's bytes with zeros.
  if (got < 0) return nullptr;
  n->handle = handle;
  n->start = start;
  n->end = static_cast<int32_t>(std::min<int64_t>(int64_t{start} + got, INT32_MAX));
  n->dirty = 0;
  return n;
}

}  // namespace

int bfopen(const char* name, int flags) {
  if (!bfhead && bfinit() != 0) return -1;
  int h = syopen(name, flags);
  if (h < 0) {
    bffree();
    return h;
  }
  bfhandles.push_back(h);
  return h;
}

int bfflush(int handle) {
  if (!bfhead || handle < 0) return 0;
  Bfnode* n = bfhead;
  do {
    if (n->handle == handle && n->dirty && bfwback(n) != 0) return -99;
    n = n->next;
  } while (n != bfhead);
  bfdrop(handle);
  return 0;
}

int bfclose(int handle) {
  if (handle < 0) return -99;
  int rc = bfflush(handle);
  // After a failed write-back the handle's buffers still name it; the number
  // is reused by the next open, so they must not outlive the close.
  bfdrop(handle);
  syclose(handle);
  // Only a handle opened here counts: a stray or repeated close must not
  // free buffers that other open files still hold.
  auto it = std::find(bfhandles.begin(), bfhandles.end(), handle);
  if (it != bfhandles.end()) {
    bfhandles.erase(it);
    bffree();
  }
  return rc;
}

int32_t bfread(int handle, int32_t offset, void* dst, int32_t count, int32_t* newoff) {
  if (newoff) *newoff = static_cast<int32_t>(static_cast<uint32_t>(offset) + static_cast<uint32_t>(count));
  auto* out = static_cast<uint8_t*>(dst);
  int32_t total = 0;
  // The Part's recursion at each buffer boundary, as a loop.
  while (count > 0) {
    if (handle < 0) return -99;
    Bfnode* n = bfgetbuf(handle, offset);
    if (!n) return -99;
    if (int64_t{offset} + count <= n->end) {
      std::memcpy(out, n->data + (offset - n->start), static_cast<size_t>(count));
      return total + count;
    }
    int32_t avail = n->end - offset;
    if (avail <= 0) return total > 0 ? total : avail;
    std::memcpy(out, n->data + (offset - n->start), static_cast<size_t>(avail));
    total += avail;
    out += avail;
    offset += avail;
    count -= avail;
  }
  return total;
}

int32_t bfwrite(int handle, int32_t offset, const void* src, int32_t count, int32_t* newoff) {
  if (newoff) *newoff = static_cast<int32_t>(static_cast<uint32_t>(offset) + static_cast<uint32_t>(count));
  auto* in = static_cast<const uint8_t*>(src);
  int32_t total = 0;
  while (count > 0) {
    if (handle < 0 || int64_t{offset} + count > INT32_MAX) return -99;
    Bfnode* n = bfgetbuf(handle, offset);
    if (!n) return -99;
    // Bytes between the data held and the write would otherwise go to disk
    // as whatever the buffer last held, possibly another file's.
    if (offset > n->end)
      std::memset(n->data + (n->end - n->start), 0, static_cast<size_t>(offset - n->end));
    int64_t room = int64_t{n->start} + n->size - offset;
    int32_t part = count <= room ? count : static_cast<int32_t>(room);
    std::memcpy(n->data + (offset - n->start), in, static_cast<size_t>(part));
    if (offset + part > n->end) n->end = offset + part;
    n->dirty = 1;
    total += part;
    in += part;
    offset += part;
    count -= part;
  }
  return total;
}

void bftestalloc(void* (*alloc)(size_t size)) { bfalloc = alloc; }
