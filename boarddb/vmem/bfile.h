// Buffered file access: a small write-back cache between the database file
// routines and the run-time library's handle calls.
//
// Database files are read and written at arbitrary 32-bit offsets in many
// small pieces (a record, an element word, a data block). A ring of two
// buffers, shared by every file opened through bfopen, turns that traffic into
// reads and writes of whole aligned blocks: each buffer holds one block of one
// file, aligned to the buffer size; the least recently used one is replaced
// and written back first. Buffers are 8192 bytes and halve down to 512 when
// memory is short. They exist from the first bfopen to the bfclose of the
// last file opened through it. Files opened here are ordinary handles; only
// bfread and bfwrite go through the buffers.
#pragma once
#include <cstddef>
#include <cstdint>

// Opens a file (SY_O_ flags as syopen; callers pass read-only or read-write,
// binary) and makes the buffers when none exist. The handle, or a negative
// value: -1 when the buffers cannot be made (no file is opened) or the open
// fails.
int bfopen(const char* name, int flags);

// Flushes the handle's buffers, closes the file and, when it was the last file
// opened through bfopen, frees the buffers. 0, or -99 when a write-back failed
// or the handle is negative. The file is closed and the handle's buffers are
// emptied either way, so nothing of it survives into a later file that gets
// the same handle number.
int bfclose(int handle);

// Writes back every dirty buffer of the handle, then empties all of its
// buffers. 0, or -99 when a write-back fails (the buffers not yet written are
// left as they are).
int bfflush(int handle);

// Copies count bytes of the file at offset into dst. The number of bytes
// delivered (fewer at the end of the file's data; 0 or negative when offset
// lies at or past it), or -99 when a buffer could not be written back or
// read. *newoff (when not null) receives offset + count.
int32_t bfread(int handle, int32_t offset, void* dst, int32_t count, int32_t* newoff);

// Copies count bytes from src into the file at offset, extending its data as
// needed; a gap between the old end of a buffer's data and offset reads as
// zero bytes. count, or -99 when a buffer could not be written back or read.
// *newoff (when not null) receives offset + count.
int32_t bfwrite(int handle, int32_t offset, const void* src, int32_t count, int32_t* newoff);

// Test hook: the allocation used for buffer nodes and buffers (null restores
// symalloc). Blocks are always released with syfree, so a replacement must
// hand out blocks from symalloc; tests use it to make large buffers fail.
void bftestalloc(void* (*alloc)(size_t size));
