// TESKAMUN's key reader: keys through the BIOS, so that the keypad's '*',
// '-' and '+' and the shift keys held can be told apart from the plain
// characters that DOS console input gives. The shift bits sit above every
// key code, so Shift+A (0x8041) and Shift+Esc (0x801B) never equal a plain key.
#include "console/screen/fields.h"
#include "platform/keys.h"

int uibiomap(uint16_t bioskey, int shift) {
  int ch = bioskey & 0xFF;
  int scan = bioskey >> 8;
  int key;
  if (ch == 0) key = 256 + scan;
  else if (scan == 0x37) key = KEY_KPSTAR;
  else if (scan == 0x4A) key = KEY_KPMINUS;
  else if (scan == 0x4E) key = KEY_KPPLUS;
  else key = ch;
  if (shift & 0x03) key += KEY_SHIFT;
  if (shift & 0x04) key += KEY_CTRL;
  if (shift & 0x08) key += KEY_ALT;
  return key;
}

int uibiosky() {
  uint16_t k = pfbioskey();
  return uibiomap(k, pfbioshift());
}

int uipollkb() { return pfkbhit() ? uibiosky() : 0; }
