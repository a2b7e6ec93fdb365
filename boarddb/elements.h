// Element lists: everything drawn or written in a board is a run of 4-byte
// element words (Pelword, records.h) held in data blocks hung on items. This
// module keeps the opcodes and the layouts of their data words, the frame of a
// data block, packed texts and text placement words, 8-character name fields,
// and the routines that offset, scale and rename element lists in place.
//
// A word whose first half is below -32000 (0x8000 to 0x82FF) is an opcode
// word: the first half is the opcode, the second its parameter; every other
// word is a data word, most often a point (x, y) in database units. An element
// is an opcode word and the data words up to the next opcode word.
//
// Data block (one contiguous array of words in the block cache, blocks.h):
//   word 0      PEBLKHD, parameter n = words of the block, frame included
//   word 1      PEBLKSEQ, parameter = sequence number within its item
//   words 2..n-2  the elements (n - 3 data words)
//   word n-1    PEBLKEND (parameter: owning item, -1 until linked) or
//               PEBLKLNK (parameter: handle of the item's next block)
// Routines that hand element words to callers point at word 2 with count n - 3.
//
// Packed text: four characters to a word, the first in the high byte of the
// first half, the second in its low byte, the third and fourth likewise in the
// second half; the text ends with the first word holding a zero byte, so k
// characters take k / 4 + 1 words.
//
// Text placement word (the word after a text's position): first half bits 0-2
// Txtorn, high byte the low part of the size (below 127); second half low byte
// the high part of the size, high byte Txtjus (justification).
//
// Walks over a block stop at its end word and, as a guard against a damaged
// frame, never run past the header's word count.
#pragma once
#include <cstddef>
#include <cstdint>

#include "boarddb/records.h"

// ---- opcodes ---------------------------------------------------------------
// The opcode as the first half of an opcode word holds it.
constexpr int16_t dmopc(unsigned code) { return static_cast<int16_t>(static_cast<uint16_t>(code)); }

inline constexpr int16_t PEBLKHD = dmopc(0x8003);   // block frame: header, parameter n
inline constexpr int16_t PEBLKLNK = dmopc(0x8004);  // block frame: next block's handle
inline constexpr int16_t PEBLKEND = dmopc(0x8005);  // block frame: end of the item, owner
inline constexpr int16_t PEBLKSEQ = dmopc(0x8006);  // block frame: sequence number
inline constexpr int16_t PEARC3 = dmopc(0x807a);    // arcs: centre and two end points; sized
inline constexpr int16_t PEPOLY2 = dmopc(0x807c);   // polygon outline (second type)
inline constexpr int16_t PECIRCLE = dmopc(0x807d);  // circles: centre, radius word
inline constexpr int16_t PEPGVOID = dmopc(0x807e);  // polygon void of the preceding outline
inline constexpr int16_t PECIVOID = dmopc(0x807f);  // circle voids
inline constexpr int16_t PESHPEND = dmopc(0x8080);  // end of one shape
inline constexpr int16_t PECPARM = dmopc(0x808f);   // alphanumeric pin names of a definition
inline constexpr int16_t PEFLASH = dmopc(0x8095);   // flashes; low byte of the parameter: aperture
inline constexpr int16_t PEREFDES = dmopc(0x8098);  // reference designator
inline constexpr int16_t PETRACE = dmopc(0x809e);   // trace segments of a net; sized
inline constexpr int16_t PENETTXT = dmopc(0x809f);  // placements of the net's name
inline constexpr int16_t PENAME = dmopc(0x80a0);    // definition name, plain NUL-terminated bytes
inline constexpr int16_t PEVIAS = dmopc(0x80a1);    // via positions; parameter: symbol entry
inline constexpr int16_t PETEXT = dmopc(0x80a2);    // texts: position, placement, packed text
inline constexpr int16_t PEPOLY = dmopc(0x80a3);    // polygon outline
inline constexpr int16_t PEARCOLD = dmopc(0x80a4);  // arcs of files below version 103
inline constexpr int16_t PEWCIRC = dmopc(0x80a5);   // circles with a line width; sized
inline constexpr int16_t PEFRECT = dmopc(0x80a6);   // filled rectangles (two corners each)
inline constexpr int16_t PERECTS = dmopc(0x80a7);   // rectangles with a line width; sized
inline constexpr int16_t PEWLINE = dmopc(0x80a8);   // polylines with a line width; sized
inline constexpr int16_t PECAPLS = dmopc(0x8102);   // aperture list of the board
inline constexpr int16_t PEATTR = dmopc(0x810c);    // attributes: keyword, position, placement, value
inline constexpr int16_t PESSYM = dmopc(0x816f);    // special symbol table
inline constexpr int16_t PELPAIR = dmopc(0x8170);   // layer-pair map

// 1 when the first half makes the word an opcode word.
constexpr bool dmisopc(int16_t first) { return first < -32000; }

enum : int {
  DMBLKFRM = 3,  // frame words of a block: header, sequence, end
};

// ---- text placement word ---------------------------------------------------
constexpr int Txtorn(Pelword w) { return w.first & 7; }
constexpr int Txtsiz(Pelword w) {
  return (w.second & 0x7f) * 127 + ((static_cast<uint16_t>(w.first) >> 8) & 0x7f);
}
constexpr int Txtjus(Pelword w) { return (static_cast<uint16_t>(w.second) >> 8) & 0xff; }

// ---- scaling and transforms ------------------------------------------------
// value x factor, rounded half away from zero; a result outside 16 bits is
// held at -32768 or 32767.
int16_t dmscale(int32_t value, double factor);
// Offsets every point of one data block by (-dx, -dy) and scales it by c;
// radii by c, packed text sizes by d (block points to word 0). 0.
int dmxform(int dx, int dy, Pelword* block, double c, double d);
// Scales the size packed in a text placement word by d. 0.
int dmscpack(Pelword* word, double d);
// Scales the size byte (high byte of the parameter) of the sized opcodes
// 0x8095, 0x809c, 0x809d, 0x809e, 0x80a5, 0x80a7 and 0x80a8 (block points to
// word 0); a size past 255 is held at 255. 0.
int dmscsize(Pelword* block, double d);

// ---- packed text -----------------------------------------------------------
// Word w of the packed form of the first len characters of text: four
// characters a word, two to each half, the first in the high byte; zeros
// past the text.
inline Pelword dmtxtwrd(const char* text, size_t len, size_t w) {
  auto at = [&](size_t k) -> unsigned { return k < len ? static_cast<unsigned char>(text[k]) : 0u; };
  const size_t k = 4 * w;
  return Pelword{static_cast<int16_t>((at(k) << 8) | at(k + 1)), static_cast<int16_t>((at(k + 2) << 8) | at(k + 3))};
}
// Packs the text buffer of `length` characters into (length + 3) / 4 words; a
// text of length characters or more is first cut to length - 1 characters in
// the caller's buffer. Bytes after the text's NUL pack as zeros. 0.
int dmpkstr(char* text, Pelword* words, int length);
// Packs a NUL-terminated text into a counted list of at most `room` words:
// word 0 is (0, number of text words), then the text words, the NUL word
// included. 0, or -99 (nothing written) when the list would not fit.
int dmpktxt(const char* text, Pelword* out, int room);
// Unpacks packed text into text[length]: stops at the NUL or after length - 1
// characters and NUL-terminates (nothing written when length < 1). Reads at
// most length / 4 + 1 words. 0.
int dmunpkst(const Pelword* words, char* text, int length);
// Unpacks packed text into buffer[length], which is first filled with blanks
// (no NUL is added); length when the text filled the buffer, else the text's
// length + 1.
int dmunpktx(char* buffer, const Pelword* words, int length);

// ---- name fields -----------------------------------------------------------
// Fills field[length] with blanks, copies the text up to its first blank or
// NUL (at most length characters) and puts a NUL after the copied characters
// when fewer than length were copied; the number copied.
int dmcpynam(char* field, const char* text, int length);
// Compares two names over at most length characters, stopping after a NUL of
// a; a blank against a NUL ends the comparison as equal; else the difference
// of the first differing characters as unsigned bytes, 0 when equal.
int dmcmpnam(const char* a, const char* b, int length);

// ---- element lists of a placed part ---------------------------------------
// Schematic databases only (dbtype 10): when the 16-character text of the
// element 0x808e in the kind-17 parameter items of the component's definition
// is empty, stores the first 16 characters of text there, packed, and marks
// the block dirty. The search's -1 (not found) or -99, else 0; 0 at once for
// a layout database.
int dmsettl(Cmprec* cmp, const char* text);
// Scales a placed part's pictures by factor: unless mode is 1 its kind-6
// items; with withdef 1 also the definition's kind-18 (mode 1) or kind-9
// pictures (sizes too) and its kind-17 parameters. 0, or the first -99.
int dmxfpart(Cmprec* cmp, double factor, int withdef, int mode);
// Replaces the old text by the new one in every PETEXT element of the
// component's kind-9 definition pictures whose text equals it. The walk's
// end result (-1 at its end), -99 on failure.
int dmrentxt(Cmprec* cmp, const char* oldtxt, const char* newtxt);
