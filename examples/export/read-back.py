# Reads a GDSII file back with KLayout and prints, per layer, the number of
# polygons, their points and their area in mm2 (the file's unit is 1 nm):
#   klayout -b -r read-back.py -rd gds=layout.gds
import pya

layout = pya.Layout()
layout.read(gds)  # noqa: F821 (given with -rd)
top = layout.top_cell()
print("cell %s, database unit %g um" % (top.name, layout.dbu))
for index in layout.layer_indexes():
    info = layout.get_info(index)
    region = pya.Region(top.begin_shapes_rec(index))
    points = sum(p.num_points() for p in region.each())
    area = region.area() * (layout.dbu * 1e-3) ** 2
    print("layer %d: %d polygon(s), %d points, area %.4f mm2" % (info.layer, region.count(), points, area))
