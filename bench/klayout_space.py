# The spacing check of the KRAVO benchmark's shapes in KLayout's batch mode:
# one layer of the shapes bench_kravo wrote, merged, and a space check with
# the given rule, timed from the region's making.
#   klayout -b -rd shapes=FILE -rd rule=N -r klayout_space.py
import time

import pya

layout = pya.Layout()
layout.dbu = 1.0
top = layout.create_cell("TOP")
layer = layout.layer(1, 0)
out = top.shapes(layer)
with open(shapes) as f:  # noqa: F821 (given by -rd)
    for line in f:
        w = line.split()
        if w and w[0] == "C":
            x, y, r = map(int, w[1:4])
            out.insert(pya.Polygon.ellipse(pya.Box(x - r, y - r, x + r, y + r), 32))
        elif w and w[0] == "P":
            wd, x1, y1, x2, y2 = map(int, w[1:6])
            out.insert(pya.Path([pya.Point(x1, y1), pya.Point(x2, y2)], wd, wd // 2, wd // 2, True))
t = time.time()
region = pya.Region(top.begin_shapes_rec(layer))
errors = region.space_check(int(rule)).count()  # noqa: F821 (given by -rd)
print("klayout shapes %d errors %d seconds %.6f" % (region.count(), errors, time.time() - t))
