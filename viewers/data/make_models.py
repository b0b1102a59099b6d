#!/usr/bin/python3
# Writes the viewers' model files into the folder given as the first argument: the head
# meshes "head2.off" and "suzful2.off", the source marker "megaphon.off", their colour
# index lists, the tract centre line "tract.txt" and the tract viewer's head "pelkohead3.txt".
# The shapes are simple closed surfaces of latitude/longitude rings: enough to show a head,
# a face, a marker and a tube, made here so that every file is our own.
import math
import os
import sys


def ring_surface(rings, segments, radius_at):
    """Vertices of a closed surface: poles plus rings; radius_at(theta, phi) -> (x, y, z)."""
    vertices = [radius_at(0.0, 0.0)]
    for i in range(1, rings):
        theta = math.pi * i / rings
        for j in range(segments):
            vertices.append(radius_at(theta, 2 * math.pi * j / segments))
    vertices.append(radius_at(math.pi, 0.0))
    quads, triangles = [], []
    last = len(vertices) - 1
    for j in range(segments):
        j1 = (j + 1) % segments
        triangles.append((0, 1 + j, 1 + j1))
        triangles.append((last, 1 + (rings - 2) * segments + j1, 1 + (rings - 2) * segments + j))
    for i in range(rings - 2):
        for j in range(segments):
            j1 = (j + 1) % segments
            a = 1 + i * segments
            b = 1 + (i + 1) * segments
            quads.append((a + j, b + j, b + j1, a + j1))
    return vertices, quads, triangles


def head_shape(theta, phi):
    # An egg a little longer than wide, with a chin: x across, y front-back, z up.
    r = 1.0 * (1 + 0.08 * math.cos(theta))
    x = r * 0.85 * math.sin(theta) * math.cos(phi)
    y = r * math.sin(theta) * math.sin(phi)
    z = r * 1.1 * math.cos(theta)
    return (x, y, z)


def snout_shape(theta, phi):
    x, y, z = head_shape(theta, phi)
    # A snout in front: points near phi = pi/2 at mid height come forward.
    bump = math.exp(-((phi - math.pi / 2) ** 2) / 0.2 - ((theta - math.pi / 2) ** 2) / 0.2)
    return (x, y + 0.5 * bump, z)


def cone_shape(theta, phi):
    # A megaphone along z: narrow at the back, wide at the mouth.
    t = theta / math.pi
    r = 0.3 + 0.9 * t
    return (r * math.cos(phi), r * math.sin(phi), 2.0 * t - 1.0)


def write_off(path, vertices, quads, triangles):
    # OFF as the viewers read it: the second value of a vertex is its z, the third its y.
    with open(path, "w") as f:
        f.write("OFF\n%d %d 0\n" % (len(vertices), len(quads) + len(triangles)))
        for x, y, z in vertices:
            f.write("%.6f %.6f %.6f\n" % (x, z, y))
        for q in quads:
            f.write("4 %d %d %d %d\n" % q)
        for t in triangles:
            f.write("3 %d %d %d\n" % t)


def write_indices(path, indices):
    with open(path, "w") as f:
        f.write("\n".join(str(i) for i in indices) + "\n")


def near(vertices, centre, distance):
    return [i for i, v in enumerate(vertices) if math.dist(v, centre) < distance]


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    rings, segments = 16, 24
    head = ring_surface(rings, segments, head_shape)
    write_off(os.path.join(out, "head2.off"), *head)
    eyes = [(-0.33, 0.9, 0.33), (0.33, 0.9, 0.33)]
    write_indices(os.path.join(out, "headblack.txt"), sorted(set(sum((near(head[0], e, 0.2) for e in eyes), []))))
    write_indices(os.path.join(out, "headwhite.txt"), near(head[0], (0.0, 0.0, 1.1), 0.33))

    snout = ring_surface(rings, segments, snout_shape)
    write_off(os.path.join(out, "suzful2.off"), *snout)
    write_indices(os.path.join(out, "ears.txt"), near(snout[0], (-0.87, 0, 0.5), 0.33) + near(snout[0], (0.87, 0, 0.5), 0.33))
    write_indices(os.path.join(out, "black.txt"), sorted(set(sum((near(snout[0], e, 0.2) for e in eyes), []))))
    write_indices(os.path.join(out, "white.txt"), near(snout[0], (0.0, 0.0, -1.1), 0.33))
    write_indices(os.path.join(out, "snout.txt"), near(snout[0], (0.0, 1.33, 0.0), 0.4))

    write_off(os.path.join(out, "megaphon.off"), *ring_surface(6, 12, cone_shape))

    # The tract's centre line: a quarter circle from the glottis up and forward to the lips.
    points = []
    for i in range(18):
        a = math.pi / 2 * i / 17
        points.append((-8.9 + 9.0 * math.sin(a), 0.0, 8.0 - 8.0 * math.cos(a) - 2.0))
    with open(os.path.join(out, "tract.txt"), "w") as f:
        f.write("%d\n" % len(points))
        for p in points:
            f.write("%.6f %.6f %.6f\n" % p)

    # The tract viewer's head: vertex, quad and triangle counts, then 1-based indices.
    vertices, quads, triangles = ring_surface(rings, segments, lambda t, p: tuple(c / 16.0 for c in head_shape(t, p)))
    with open(os.path.join(out, "pelkohead3.txt"), "w") as f:
        f.write("%d %d %d\n" % (len(vertices), len(quads), len(triangles)))
        for x, y, z in vertices:
            f.write("%.6f %.6f %.6f\n" % (x, z, y))
        for q in quads:
            f.write("%d %d %d %d\n" % tuple(i + 1 for i in q))
        for t in triangles:
            f.write("%d %d %d \n" % tuple(i + 1 for i in t))


if __name__ == "__main__":
    main()
