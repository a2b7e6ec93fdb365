// The serial port (the PC's COM ports through the BIOS RS-232 service) as
// one output: bytes sent to any port number go to the file or device that
// ORVA_SERIAL names (default /dev/ttyS0), opened for writing when the port
// is set up. Nothing is read back.
#pragma once
#include <cstdint>

// Line-status bits of pfserstat.
enum : int {
  PFSER_READY = 0x20,  // transmit holding register empty: a byte may be sent
  PFSER_IDLE = 0x40,   // transmitter empty
};

// Sets up the port: opens ORVA_SERIAL for writing (appending when it is a
// file). 0, or -1 when it cannot be opened.
int pfserinit(int port);
// Sends one byte. 0 when taken; -1 when not taken (the port answers busy, or
// is not set up): the caller sends it again.
int pfserputc(int port, int byte);
// Line status: PFSER_READY | PFSER_IDLE once set up, else 0.
int pfserstat(int port);
// Closes the device.
void pfserclose();

// Test hook: the next n bytes offered are refused as busy (each refusal
// counts one); 0 ends it.
void pftestserbusy(int n);
