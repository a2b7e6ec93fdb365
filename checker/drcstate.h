// The check engine's state: one set of globals, each named as the trace
// dumps name it, reset by iniglobl at the start of every pass (the globals
// marked "kept" survive the reset). The rules of the pass (rulptr, the size
// rules, Sprules, minsp, maxsp, islintrc) live in drcrules.h.
#pragma once
#include <cstdint>

#include "checker/drcrules.h"
#include "platform/dos.h"

enum : int { DRCMINIS = 16, DRCLAYERS = 127, DRCNAMSIZ = 80 };

// A window: four signed 16-bit board coordinates.
struct Drcwin {
  int16_t xmin, ymin, xmax, ymax;
};

// One miniboard.
struct Minibrd {
  uint32_t numshape;  // shape records written to its work file in this pass (wide: never wraps)
  Drcwin area;        // its window (not reset)
};

// One work file.
struct Workfile {
  uint8_t fstatus;  // 1 open, 0 not
  int16_t fileunt;  // file unit, -1 none
};

// The pass's statistics counters.
struct Drcstat {
  int32_t padcnt, viacnt, trccnt, shpcnt;   // items processed
  int32_t zerpad, zervia, zertrc;           // size errors
  int32_t serp2p, serp2t, serp2e, sert2t, sert2e;  // spacing errors
};

extern int16_t erfunt;      // unit of DRCERF.TMP, -1 closed
extern Pfile* rpfptr;       // open report stream, null when closed (kept)
extern Pfile* msfptr;       // open DRCMSG.TMP stream, null when closed (kept)
extern int16_t crdunt;      // unit of DRCCRD.TMP, -1 closed
extern int16_t abortflg;    // "abort": 1 after an internal-error stop (kept; drcstop clears it)
extern int16_t dmdvce;      // database device number given to dodrc (kept)
extern uint16_t curmini;    // miniboard in work
extern uint32_t cshpcnt;    // shapes in the cache (wide: never wraps)
extern int16_t actbrd, rowbrd, colbrd;  // miniboards in use, rows, miniboards of the last row
extern int16_t numwopen;    // open work files
extern int16_t drcerr;      // nonzero: the pass recorded errors in DRCERF.TMP
extern int32_t nxcrdid;     // next coordinate-record id
extern int32_t fscrdid, lscrdid;  // first and last id in the read window
extern int16_t drcercnt;    // error records written in this pass
extern int16_t dbinit;      // 1 while the engine holds the board database open (kept)
extern uint8_t usrerror;    // 1: a message about the board's data in this pass
extern uint8_t maxerror;    // 1: an error limit was reached in this pass
extern int16_t errlay;      // layer number of $DRC (kept)
extern void* padinfo;       // pad-stack shape table
extern int32_t padnbyte;    // its size in bytes
extern void* cache;         // the shape cache
extern char bvfname[DRCNAMSIZ];  // board file name (kept)
extern char erfname[DRCNAMSIZ];  // report file name (kept)
extern char phylnam[16];    // name of the pass in work (kept)
extern int16_t fsthed;      // 1 while the next pass header is the report's first (kept)
extern Drcwin bvboard;      // board extent of the pass
extern Minibrd minibrd[DRCMINIS];
extern Workfile workfile[DRCMINIS];
extern uint8_t spclayer[DRCLAYERS];  // layer flags of the pass (kept)
extern Drcstat drcstat;
// Last component and net converted, for the stop report (empty before the
// first conversion).
extern char lstref[16];     // reference designator
extern char lstprt[16];     // part name
extern char lstnet[9];      // net name

// Resets the engine state (the globals not marked kept). 0.
int iniglobl();
// Stores the database device number in dmdvce. 0.
int setdev(int16_t dev);
