// The keyboard as DOS and the BIOS give it: console status and console input
// without echo (int 21h functions 0Bh and 07h/08h), and the BIOS keyboard
// read with its shift state (int 16h functions 00h and 02h).
//
// Keys come from the ORVA_KEYS script when it is set, else from standard
// input: a terminal is put in raw mode and its escape sequences become the
// PC's extended keys; other input is read as the bytes a terminal would send.
// Ctrl-C (and <Break> in a script) raises Ctrl-Break: the routine the program
// installed runs before the key read goes on.
//
// When the script or the input has run out, the status call says no key
// waits and a key read ends the program (pfexit) with a message on standard
// error and exit status 3: a program waiting for a key that cannot come
// never hangs.
//
// Script syntax: every character of the file is one key as typed, except
// line ends (LF, CR), which are skipped so that a script may be laid out on
// lines. A name in angle brackets is one named key (names in any case):
//   <Enter> (also <Return>, <Ret>, <CR>)  <Esc>  <Tab>  <S-Tab>  <Bksp> (also
//   <BS>, <Backspace>)  <Space>  <Up> <Down> <Left> <Right>  <Home> <End>
//   <PgUp> <PgDn>  <Ins> <Del>  <C-Left> <C-Right>  <F1> to <F12>
//   <C-A> to <C-Z> (control characters 1 to 26; <C-C> is Ctrl-Break)
//   <A-A> to <A-Z>, <A-0> to <A-9> (Alt held: character 0 and the key's
//   scan code, so DOS reads them as extended keys, Alt+A as 256 + 0x1E)
//   <KP*> <KP-> <KP+> (the keypad's keys: their character with the keypad's
//   scan code 0x37, 0x4A, 0x4E)  <S-Esc> (Esc with Shift held)
//   <Break> (Ctrl-Break)  <lt> (a plain '<')  <LF> (character 10)
//   <Wait> (not a key: the next status call finds no key waiting, so keys
//   after it are not taken by a flush or a poll before it; a key read passes
//   over it)
// An unknown name ends the program like a script that ran out (status 3).
#pragma once
#include <cstdint>

// 1 when a key waits (DOS console status), else 0. Never waits.
int pfkbhit();
// The next key byte (DOS console input without echo): a plain key gives its
// character; an extended key gives 0 and, at the next call, its scan code.
int pfgetch();
// The next key through the BIOS: scan code << 8 | character (character 0 for
// an extended key).
uint16_t pfbioskey();
// The BIOS shift state while the key last read by pfbioskey was pressed:
// 0x01 right Shift, 0x02 left Shift, 0x04 Ctrl, 0x08 Alt.
int pfbioshift();

// Test hook: the keys of a script text (ORVA_KEYS syntax) replace the key
// source; null goes back to ORVA_KEYS or standard input, read afresh at the
// next key call.
void pftestkeys(const char* script);
