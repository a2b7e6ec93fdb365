// The design rule check of one board: dodrc prepares the error layer $DRC,
// then runs every check pass in list order (rules, layers, conversion into
// miniboards, sweep, errors into the report and onto $DRC). Here too the
// engine's open, save and layer preparation of the board database and the
// start, end and stop of a pass.
#pragma once
#include <cstdint>

// Board file name, report file name, database device number. 0; an
// internal-error or disk-full stop of the engine ends the process with
// status 0 once everything is freed and deleted.
int dodrc(const char* pdbname, const char* prpname, int16_t dev);
int initerly();  // $DRC created or emptied, colour 3, the board saved
int initbvdb();  // opens the board database unless it is open
int savebvdb();  // saves the board database when it is open
int drcstart();  // starts a pass: state reset, temporary files made anew
int prcerror();  // ends a pass: error table, drawing, messages, statistics
// Ends the check: frees, closes and deletes everything; after a stop it
// first adds the last component and net converted to KRAVO.DBG. 0.
int drcstop();

// ---- steps of a pass built elsewhere ---------------------------------------
struct Layname;
struct Errdef;
int putphead(const Layname* layers);  // pass header in the report
int maplayer(const Layname* layers);  // layer names to spclayer; -1 nothing to check
int setupwin();                       // the miniboards of the pass
int convrtdb();                       // the board into shapes
int stopbvdb();                       // ends the conversion, closes the database
int getboard();                       // next miniboard into the cache; nonzero: none left
int srtboard();                       // sorts the cache
int drcboard();                       // sweeps the cache; -1 an error limit stopped the pass
int frecache();                       // frees the shape cache; 0 or -1
int rpterror(const uint8_t* errdef);  // one 37-byte error record: report line and drawing
int tmsg2rpt();                       // the message file into the report
int putstats();                       // the statistics of the pass
int drawshpe(const Errdef& e);        // an error record's shapes as pictures on $DRC
// The number of the layer named exactly name, -1 when none.
int getlyn2l(const char* name);
