// The check engine's file units and its temporary files. A unit is a file
// handle (valid units above 0, -1 none); every file here is read and written
// without text translation. The temporary files of a pass live in the
// current directory: DRCW00.TMP to DRCW15.TMP, DRCCRD.TMP, DRCERF.TMP and
// DRCMSG.TMP.
#pragma once
#include <cstdint>

// rwmode 1 read an existing file, 2 create (truncate) for writing, 3 read
// and write an existing file or create it. The unit, or -1; another rwmode
// stops the check.
int16_t openfile(const char* name, int16_t rwmode);
// Closes a unit above 0; -1 (with a warning) when the close fails, else 0.
int16_t closeunt(int16_t unit);
// Deletes a file; 0 when it is gone (also when it never was), -1 with a
// warning when the close or the removal fails.
int16_t delefile(const char* name);
// One read / write of numbytes bytes: the count moved, or -1. A unit or a
// count of 0 or below stops the check.
int16_t readfile(int16_t unit, void* buffer, int16_t numbytes);
int16_t wrtefile(int16_t unit, const void* buffer, int16_t numbytes);
// Closes every work file. 0.
int clswrkfi();
// Closes every temporary file of the pass and the report and message
// streams. 0.
int clstmpfi();
// clstmpfi, then deletes every temporary file. 0.
int deltmpfi();
