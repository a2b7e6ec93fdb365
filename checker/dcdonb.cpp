// The continuity check's driver and its output: the report lines of the
// links, the components and pins at their ends, the link pictures on $CONT.
#include "checker/dcdonb.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "boarddb/dbfile.h"
#include "boarddb/edit.h"
#include "boarddb/elements.h"
#include "boarddb/query.h"
#include "checker/dcabort.h"
#include "checker/dcignore.h"
#include "checker/nbcont.h"
#include "console/screen/fields.h"
#include "console/sys/sys.h"
#include "geometry/cmconv.h"

namespace {

// A progress line: standard output in a command-line run, else the status row.
void nbshow(const char* text) {
  if (batchflg) {
    pffputs(text, pfstdout());
    pffputs("\n", pfstdout());
  } else {
    uiputr3(text);
  }
}

// Only the printed name is replaced; the ignore test in dcdonb uses the raw nbst.netname, which
// stays empty for such a net.
const char* netshown() { return nbst.netname[0] ? nbst.netname : "unnamed"; }

}  // namespace

// Turns a link end back into a component name and pin number. The coordinates must be exactly
// those of a point in nbst.pts that has a pin; the first match wins, and no match ends the
// program.
int cntcmpin(int16_t x, int16_t y, char* cmpname, int size, int* pinno) {
  const Nbpt* at = nullptr;
  for (const Nbpt& p : nbst.pts)
    if (p.pin >= 0 && p.x == x && p.y == y) {
      at = &p;
      break;
    }
  if (!at) dcabort("cntcmpin", "coordfnd = FALSE", 0);
  Cmprec* cmp = nullptr;
  int rc = dmowncmp(at->pin, &cmp);
  if (rc != 0 || !cmp) dcabort("cntcmpin", "dmowncmp", int16_t(rc));
  rc = dmgacnam(cmp, cmpname, size);
  if (rc == -99) dcabort("cntcmpin", "dmgacnam", int16_t(rc));
  // A result of -1 only means that the component has no name, so the report goes on with a
  // substitute, while -99 has already stopped the run.
  if (rc == -1) systrncp(cmpname, "unnamed", size_t(size)), cmpname[size - 1] = 0;
  int16_t idx = -1;
  Pinrec* pin = nullptr;
  int k = 1;
  // The pin number is not read from the record but counted: it is the pin's place, from 1, in the
  // walk over the component's pins. If the wanted index comes up third, k has been raised twice
  // and is 3.
  for (rc = dm1stpin(DMSELCMP, cmp, nullptr, &idx, &pin); rc == 0 && idx != at->pin;
       rc = dmnxtpin(DMSELCMP, cmp, nullptr, &idx, &pin))
    ++k;
  // The loop stops with rc still 0 only when the pin was reached; a walk that ran out or failed
  // leaves rc nonzero.
  if (rc != 0) dcabort("cntcmpin", "dm1stpin/dmnxtpin", int16_t(rc));
  *pinno = k;
  return 0;
}

int nbreport(Pfile* f, const Aglinks* links, int* running) {
  for (int k = 0; k < links->count; ++k) {
    // Each link takes four values, x and y of one end, then x and y of the other, so link 2 starts
    // at element 8.
    const int16_t* l = links->links + 4 * k;
    char n1[64], n2[64];
    int p1 = 0, p2 = 0;
    cntcmpin(l[0], l[1], n1, sizeof n1, &p1);
    cntcmpin(l[2], l[3], n2, sizeof n2, &p2);
    char line[256];
    // The widths 10, 10, 5, 7+7, 10, 5, 7+7 match the column heading written by dcdonb; change
    // both together. They are minimum widths, so a longer name pushes the rest of its line to the
    // right.
    std::snprintf(line, sizeof line, "%-10s%-10s%-5d%-7d%-7d%-10s%-5d%-7d%-7d\n", netshown(), n1, p1, l[0], l[1], n2,
                  p2, l[2], l[3]);
    syfputs(line, f);
    ++*running;
  }
  return 0;
}

int nbgrfrpt(Netrec* net, const Aglinks* links, int layer) {
  // The index is kept instead of the pointer because nets are paged records: a pointer is good
  // only until its page buffer is reused. Each link therefore fetches the record again.
  const int16_t netidx = net->selfidx;
  for (int k = 0; k < links->count; ++k) {
    const int16_t* l = links->links + 4 * k;
    Netrec* n = nullptr;
    if (dmgetnet(netidx, &n) != 0 || !n) return NB_LINKPIC;
    cmextpt(n, l[0], l[1]);
    cmextpt(n, l[2], l[3]);
    dmdirty(DMNET, netidx);
    const Pelword words[3] = {{PEWLINE, 0}, {l[0], l[1]}, {l[2], l[3]}};
    if (dmadnpic(n, 3, words, layer) != 0) return NB_LINKPIC;
  }
  return NB_OK;
}

// Lists bare coordinates without looking up pins, so unlike nbreport it cannot stop on an end that
// matches no pin.
int nbdumpln(Pfile* f, const Aglinks* links) {
  char line[96];
  std::snprintf(line, sizeof line, "Net: %s\n", netshown());
  syfputs(line, f);
  for (int k = 0; k < links->count; ++k) {
    const int16_t* l = links->links + 4 * k;
    std::snprintf(line, sizeof line, "  (%d,%d) (%d,%d)\n", l[0], l[1], l[2], l[3]);
    syfputs(line, f);
  }
  syfputs("\n", f);
  return 0;
}

int dcdonb(const char* board, const char* report, int16_t) {
  // Opened for appending, so the heading already in the report stays in place.
  Pfile* f = syfopen(report, "at");
  if (!f) dcabort("dcdonb", "Pfopen", 0);
  syfputs("\n\n                       Disjoint Subnets \n\n", f);
  syfputs("NET       COMP      PIN  COORDINATES   COMP      PIN  COORDINATES\n\n", f);

  // Wraps the calls whose nonzero result is fatal; the text names the failed call in the abort
  // line.
  auto step = [](int rc, const char* what) {
    if (rc != 0) dcabort("dcdonb", what, int16_t(rc));
  };
  nbshow("Preparing for continuity check...");
  step(dminit(DBTYPLAY), "dminit");
  step(dmlodall(board), "dmlodall");
  step(nbipcint(), "nbipcint");
  int cont = 0;
  step(nbeinit(board, &cont), "nbeinit");

  nbshow("Performing continuity check...");
  int counter = 1, running = 0;
  Netrec* net = nullptr;
  int rc = dm1stnet(&net);
  for (; rc == 0; rc = dmnxtnet(&net)) {
    step(nbnetrd(net), "nbnetrd");
    // The list is shared with part file names, so a net is skipped only when an entry equals its
    // name plus a dot. For net GND that entry is "GND.", which dcprtnam stores unchanged because
    // it already contains a dot.
    const std::string dotted = std::string(nbst.netname) + ".";
    if (ignorcmp(dotted.c_str())) {
      char line[64];
      std::snprintf(line, sizeof line, "SKIPPING net %6d) netname:  %s", counter, nbst.netname);
      syfputs("\n ", f);
      syfputs(line, f);
      syfputs("\n", f);
      nbshow(line);
      // A skipped net still needs the nbneten that pairs with its nbnetrd; the continue then moves
      // on through dmnxtnet.
      step(nbneten(), "nbneten");
      continue;
    }
    nbmerge();
    int disjoint = 0;
    std::vector<int16_t> counts;
    step(nbnetchk(&disjoint, &counts), "nbnetchk");
    if (disjoint) {
      Aglinks* links = nullptr;
      step(nbminspn(counts, 100, &links), "nbminspn");
      // running grows by one per link, not per net, so a net reported with two links adds 2 to the
      // final total.
      nbreport(f, links, &running);
      step(nbgrfrpt(net, links, cont), "nbgrfrpt");
      step(nbfremin(links), "nbfremin");
    }
    step(nbneten(), "nbneten");
    ++counter;
  }
  // -1 is the normal end of the net walk; other codes that end the loop are errors.
  if (rc != -1) dcabort("dcdonb", "dmnxtnet", int16_t(rc));

  char total[64];
  std::snprintf(total, sizeof total, "\n\n    Total Number of Disjoint Subnets:  %d\n", running);
  syfputs(total, f);
  nbshow("Saving continuity check results...");
  // The board is saved once, after the last net. A step that fails earlier ends the program before
  // this save.
  step(dmsavall(board), "dmsavall");
  step(dmend(), "dmend");
  const int cl = syfclose(f);
  if (cl != 0) dcabort("dcdonb", "fclose", int16_t(cl));
  return 0;
}
