#!/usr/bin/env python3
"""Natural bending frequencies of a Torvanel design from a 3D solid model in CalculiX.

Builds a mesh of 20-node bricks (C3D20) of the shaft a design file describes, steps and bores
included, runs ccx on it and prints the lowest bending frequencies beside those of a CalculiX beam
model (as the test suite's CalculiX validation builds it) and the Euler-Bernoulli and Timoshenko
frequencies of torvanel-report for the same design, each on a converged mesh. Solids take
minutes, so this is a tool for the README's validation table, not part of the test command.

Cross-section: an O-grid, that is a square core of q x q quadratic cells with four blocks that
blend its edges into a circle, and rings of cells out to every outer and bore radius the shaft
has, so that all steps share one section mesh and the bricks on either side of a step meet node
to node. The mesh has the section's four-fold symmetry; bending modes therefore come in pairs of
equal frequency (one per plane), and torsional and axial modes alone, which is how they are told
apart.

Supports act on the section plane of their node (the plane through the node, normal to the axis):
  deflection held  every node of the plane held in both transverse directions: the section keeps
                   its place and shape in its plane but may turn (bending) and warp;
  slope held       every node of the plane held axially: the section stays plane and upright;
  fixed            both, the whole plane held (a clamp of the end face when the node is an end).
If no plane is held axially, the axial rigid-body motion is removed by one equation that keeps
the mean axial displacement of four outer nodes of the first bearing (at 0, 90, 180, 270 degrees)
at zero; it does not resist the section's turning.
A point mass is spread evenly over the nodes of its section plane (ccx cannot tie a mass element
into an equation); that adds a small rotary inertia, the mass times the mean square distance of
the nodes from the bending axis. Rotary inertias at nodes and elastic supports are not modelled in
the solid; a design with them is refused.
"""

import argparse
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

ELEMENTS = 10
NODES = 11
DEFAULT_LENGTH_MM = 100.0
DEFAULT_DIAMETER_MM = 20.0
DEFAULT_SUPPORTS = [1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1]
STEEL = {"youngsModulus": 210000.0, "density": 7850.0, "poissonRatio": 0.3}
PLAIN_NUMBER = re.compile(r"\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*")


def fail(message):
    print(f"validate-solid: {message}", file=sys.stderr)
    sys.exit(1)


def number(text):
    """A field text that is a plain number, or a JSON number. Torvanel reads more (the longest
    leading number of any text), but a shaft to validate is better written plainly."""
    if isinstance(text, (int, float)):
        return float(text)
    if not PLAIN_NUMBER.fullmatch(text):
        fail(f"the field text {text!r} is not a plain number")
    return float(text)


def read_design(path):
    """The shaft of a design file, in mm, kg and N/mm2. Entries a design leaves out take their
    start-up values as in Torvanel; an entry that Torvanel would replace is refused, so that the
    solid and torvanel-report certainly describe the same shaft."""
    with open(path, encoding="utf-8") as f:
        design = json.load(f)
    model = design.get("model", {})

    def column(member, count, default, source=design):
        given = source.get(member, [])
        return [number(t) for t in given] + [default] * (count - len(given))

    shaft = {
        "length": column("length", ELEMENTS, DEFAULT_LENGTH_MM),
        "diameter": column("diameter", ELEMENTS, DEFAULT_DIAMETER_MM),
        "bore": column("bore", ELEMENTS, 0.0, model),
        "mass": column("mass", NODES, 0.0),
        "support": list(design.get("support", [])) + DEFAULT_SUPPORTS[len(design.get("support", [])):],
    }
    for value in shaft["length"] + shaft["diameter"]:
        if not value > 0.01 or math.isinf(value):
            fail(f"a length or diameter of {value} mm would be replaced by Torvanel; fix the design")
    for bore, diameter in zip(shaft["bore"], shaft["diameter"]):
        if not 0.0 <= bore < diameter:
            fail(f"a bore of {bore} mm in a diameter of {diameter} mm would be replaced; fix the design")
    if any(m < 0.0 for m in shaft["mass"]):
        fail("a negative mass would be replaced by Torvanel; fix the design")
    if any(number(t) != 0.0 for t in design.get("inertia", [])):
        fail("rotary inertias at nodes are not modelled in the solid")
    for member in ("radialStiffness", "tiltingStiffness"):
        if any(number(t) != 0.0 for t in model.get(member, [])):
            fail("elastic supports are not modelled in the solid")
    material = dict(STEEL)
    for key, text in model.get("material", {}).items():
        if key != "name":
            material[key] = number(text)
    shaft["material"] = material
    shaft["modes"] = int(model.get("modes", 3))
    return shaft


class SectionMesh:
    """The cross-section's 8-node quadrilaterals in the (y, z) plane, mm. Corner nodes run
    counter-clockwise, so that a brick extruded along +x has a positive Jacobian. Each cell knows
    its region: -1 for the core disc of radius radii[0], i for the ring from radii[i-1] to
    radii[i]."""

    def __init__(self, radii, quarter_cells, cell_size):
        self.points = []  # (y, z)
        self.index = {}
        self.cells = []  # (region, [c1, c2, c3, c4, m12, m23, m34, m41])
        self.radii = radii
        q = quarter_cells
        r0 = radii[0]
        half_side = 0.4 * r0
        blend_cells = max(1, round((r0 - half_side) / (0.5 * math.pi * r0 / q)))

        def core_point(u, v):
            # Square core, u and v in [-1, 1].
            return (half_side * u, half_side * v)

        def blend_point(s, t, quarter):
            # Side block: the square's edge at t = 0, the circle at t = 1; s in [-1, 1] along it.
            edge = (half_side, half_side * s)
            angle = 0.25 * math.pi * s
            circle = (r0 * math.cos(angle), r0 * math.sin(angle))
            y = (1.0 - t) * edge[0] + t * circle[0]
            z = (1.0 - t) * edge[1] + t * circle[1]
            c, s_ = math.cos(0.5 * math.pi * quarter), math.sin(0.5 * math.pi * quarter)
            return (c * y - s_ * z, s_ * y + c * z)

        def ring_point(angle, radius):
            return (radius * math.cos(angle), radius * math.sin(angle))

        # Core: a q x q grid of cells on the square.
        core_cells = q
        self._block(lambda a, b: core_point(-1 + 2 * a / (2 * core_cells), -1 + 2 * b / (2 * core_cells)),
                    core_cells, core_cells, -1)
        for quarter in range(4):
            self._block(lambda a, b, q=quarter: blend_point(-1 + 2 * a / (2 * core_cells),
                                                            b / (2 * blend_cells), q),
                        core_cells, blend_cells, -1)
        # Rings: 4q cells round, as the circle of the core has; radial cells about as deep as wide.
        around = 4 * q
        for ring in range(1, len(radii)):
            inner, outer = radii[ring - 1], radii[ring]
            depth = max(1, math.ceil((outer - inner) / min(cell_size, 2 * math.pi * outer / around)))
            self._block(lambda a, b: ring_point(-0.25 * math.pi + 2 * math.pi * a / (2 * around),
                                                inner + (outer - inner) * b / (2 * depth)),
                        around, depth, ring)

    def _node(self, point):
        key = (round(point[0], 9), round(point[1], 9))
        if key not in self.index:
            self.index[key] = len(self.points)
            self.points.append(point)
        return self.index[key]

    def _block(self, at, cells_a, cells_b, region):
        """Cells of a structured block; `at(a, b)` maps the doubled lattice (0 … 2·cells) to a
        point. Lattice points with both indices even are corners, the rest midside nodes; blocks
        that share an edge share its nodes, found by their coordinates."""
        for i in range(cells_a):
            for j in range(cells_b):
                def n(a, b):
                    return self._node(at(a, b))
                a, b = 2 * i, 2 * j
                corners = [n(a, b), n(a + 2, b), n(a + 2, b + 2), n(a, b + 2)]
                sides = [n(a + 1, b), n(a + 2, b + 1), n(a + 1, b + 2), n(a, b + 1)]
                if self._signed_area(corners) < 0:
                    corners = [corners[0], corners[3], corners[2], corners[1]]
                    sides = [sides[3], sides[2], sides[1], sides[0]]
                self.cells.append((region, corners + sides))

    def _signed_area(self, corners):
        area = 0.0
        for k in range(4):
            y0, z0 = self.points[corners[k]]
            y1, z1 = self.points[corners[(k + 1) % 4]]
            area += y0 * z1 - y1 * z0
        return 0.5 * area

    def cells_between(self, bore_radius, outer_radius):
        """The cells of a section with this bore and outer radius (mm)."""
        tol = 1e-9 * outer_radius
        chosen = []
        for region, nodes in self.cells:
            if region < 0:
                inside = bore_radius <= tol and self.radii[0] <= outer_radius + tol
            else:
                inside = (self.radii[region - 1] >= bore_radius - tol
                          and self.radii[region] <= outer_radius + tol)
            if inside:
                chosen.append(nodes)
        return chosen


def build_deck(shaft, quarter_cells, cell_size, axial_size, modes_asked):
    """The CalculiX input (mm, N, tonne, s) and a description of the mesh."""
    radii = sorted({d / 2 for d in shaft["diameter"]} | {b / 2 for b in shaft["bore"] if b > 0})
    section = SectionMesh(radii, quarter_cells, cell_size)

    # Axial planes on a doubled lattice: even planes carry corners and midsides, odd planes (the
    # bricks' middles) corners only.
    plane_x = [0.0]
    node_plane = [0]
    element_slices = []
    for length in shaft["length"]:
        slices = max(1, math.ceil(length / axial_size - 1e-9))
        element_slices.append(slices)
        start = plane_x[-1]
        for k in range(1, 2 * slices + 1):
            plane_x.append(start + length * k / (2 * slices))
        node_plane.append(len(plane_x) - 1)

    node_ids = {}
    coordinates = []

    def node(plane, point):
        key = (plane, point)
        if key not in node_ids:
            node_ids[key] = len(coordinates) + 1
            y, z = section.points[point]
            coordinates.append((plane_x[plane], y, z))
        return node_ids[key]

    bricks = []
    plane = 0
    for e in range(ELEMENTS):
        cells = section.cells_between(shaft["bore"][e] / 2, shaft["diameter"][e] / 2)
        for _ in range(element_slices[e]):
            for c in cells:
                corners, sides = c[:4], c[4:]
                bricks.append([node(plane, p) for p in corners]
                              + [node(plane + 2, p) for p in corners]
                              + [node(plane, p) for p in sides]
                              + [node(plane + 2, p) for p in sides]
                              + [node(plane + 1, p) for p in corners])
            plane += 2

    def plane_nodes(j):
        p = node_plane[j]
        return sorted(n for (q, _), n in node_ids.items() if q == p)

    lines = ["** Solid model of a Torvanel design, written by scripts/validate_solid.py",
             "** Units: mm, N, tonne, s", "*NODE"]
    lines += [f"{i + 1},{x:.12g},{y:.12g},{z:.12g}" for i, (x, y, z) in enumerate(coordinates)]
    lines.append("*ELEMENT,TYPE=C3D20,ELSET=SHAFT")
    for i, b in enumerate(bricks):
        lines.append(f"{i + 1}," + ",".join(map(str, b[:15])) + ",")
        lines.append(",".join(map(str, b[15:])))
    material = shaft["material"]
    lines += ["*MATERIAL,NAME=SHAFT", "*ELASTIC",
              f"{material['youngsModulus']:.12g},{material['poissonRatio']:.12g}",
              "*DENSITY", f"{material['density'] * 1e-12:.12g}",
              "*SOLID SECTION,ELSET=SHAFT,MATERIAL=SHAFT"]

    boundary = []
    equations = []
    axially_held = False
    first_bearing = None
    masses = []
    for j in range(NODES):
        support = shaft["support"][j]
        nodes = plane_nodes(j)
        if support in (1, 3):
            boundary += [f"{n},2,3" for n in nodes]
            if first_bearing is None:
                first_bearing = j
        if support in (2, 3):
            boundary += [f"{n},1,1" for n in nodes]
            axially_held = True
        if shaft["mass"][j] > 0.0 and support not in (1, 3):
            # A mass on a held deflection rests on the support, as in Torvanel.
            masses.append((j, nodes, shaft["mass"][j]))
    if first_bearing is None:
        fail("no node holds the deflection; the solid needs one to be held")
    if not axially_held:
        p = node_plane[first_bearing]
        outer = max(math.hypot(*section.points[q]) for (pl, q) in node_ids if pl == p)
        picks = []
        for angle in (0.0, 0.5 * math.pi, math.pi, 1.5 * math.pi):
            target = (outer * math.cos(angle), outer * math.sin(angle))
            picks.append(min(((math.dist(section.points[q], target), n)
                              for (pl, q), n in node_ids.items() if pl == p))[1])
        equations.append([(n, 1, 1.0) for n in picks])

    element = len(bricks)
    for j, nodes, mass in masses:
        lines.append(f"*ELEMENT,TYPE=MASS,ELSET=MASS{j + 1}")
        for n in nodes:
            element += 1
            lines.append(f"{element},{n}")
        lines += [f"*MASS,ELSET=MASS{j + 1}", f"{mass * 1e-3 / len(nodes):.12g}"]
    if equations:
        lines.append("*EQUATION")
        for terms in equations:
            lines.append(str(len(terms)))
            for k in range(0, len(terms), 4):
                lines.append(",".join(f"{n},{d},{c:.15g}" for n, d, c in terms[k:k + 4]))
    lines.append("*BOUNDARY")
    lines += boundary
    lines += ["*STEP", "*FREQUENCY", str(2 * modes_asked + 6), "*END STEP"]
    description = (f"{len(bricks)} C3D20 bricks, {len(coordinates)} nodes; section: "
                   f"{len(section.cells)} cells in all ({4 * quarter_cells} round), "
                   f"axial: {sum(element_slices)} slices")
    return "\n".join(lines) + "\n", description


def beam_corners(length, diameter, grade_start, grade_end):
    """Corner positions of the beam elements in one shaft element (mm from its start): about one
    diameter long (ccx's beams drift when much shorter), graded down to 1/25 of the diameter
    towards an end where ccx makes a rigid knot (a held rotation or a change of section)."""
    regular = max(2, math.ceil(length / diameter - 1e-9))
    spacing = length / regular
    corners = [length * k / regular for k in range(regular + 1)]
    step = diameter / 25.0
    while step < spacing:
        if grade_start:
            corners.append(step)
        if grade_end:
            corners.append(length - step)
        step *= 2.0
    return sorted(corners)


def build_beam_deck(shaft, modes_asked):
    """The shaft as CalculiX beams (B32R, PIPE sections with the wall as thick as the radius for a
    solid element), as the test suite's CalculiX validation builds it."""
    support = shaft["support"]
    holds_deflection = [s in (1, 3) for s in support]
    holds_slope = [s in (2, 3) for s in support]
    rigid_body = next((j for j in range(NODES) if holds_slope[j]),
                      next((j for j in range(NODES) if holds_deflection[j]), None))
    if rigid_body is None:
        fail("no node holds the deflection or the slope")

    def knot(j):
        if holds_slope[j] or j == rigid_body:
            return True
        return 0 < j < ELEMENTS and (shaft["diameter"][j - 1] != shaft["diameter"][j]
                                     or shaft["bore"][j - 1] != shaft["bore"][j])

    nodes = ["*NODE", "1,0,0,0"]
    beams = []
    section_node = [1]
    last = 1
    count = 0
    start = 0.0
    for e in range(ELEMENTS):
        corners = beam_corners(shaft["length"][e], shaft["diameter"][e], knot(e), knot(e + 1))
        beams.append(f"*ELEMENT,TYPE=B32R,ELSET=E{e + 1}")
        for a, b in zip(corners, corners[1:]):
            nodes.append(f"{last + 1},{start + 0.5 * (a + b):.12g},0,0")
            nodes.append(f"{last + 2},{start + b:.12g},0,0")
            count += 1
            beams.append(f"{count},{last},{last + 1},{last + 2}")
            last += 2
        section_node.append(last)
        start += shaft["length"][e]
    material = shaft["material"]
    lines = ["** Beam model of a Torvanel design, written by scripts/validate_solid.py",
             "** Units: mm, N, tonne, s"] + nodes + beams
    lines += ["*MATERIAL,NAME=SHAFT", "*ELASTIC",
              f"{material['youngsModulus']:.12g},{material['poissonRatio']:.12g}",
              "*DENSITY", f"{material['density'] * 1e-12:.12g}"]
    for e in range(ELEMENTS):
        radius = shaft["diameter"][e] / 2
        wall = (shaft["diameter"][e] - shaft["bore"][e]) / 2
        lines += [f"*BEAM SECTION,ELSET=E{e + 1},MATERIAL=SHAFT,SECTION=PIPE",
                  f"{radius:.12g},{wall:.12g}", "0,0,1"]
    # After the sections: ccx's *MASS card opens a material of its own.
    for j in range(NODES):
        if shaft["mass"][j] > 0.0 and not holds_deflection[j]:
            count += 1
            lines += [f"*ELEMENT,TYPE=MASS,ELSET=M{j + 1}", f"{count},{section_node[j]}",
                      f"*MASS,ELSET=M{j + 1}", f"{shaft['mass'][j] * 1e-3:.12g}"]
    lines.append("*BOUNDARY")
    for j in range(NODES):
        if holds_deflection[j]:
            lines.append(f"{section_node[j]},2,3")
        if holds_slope[j]:
            lines.append(f"{section_node[j]},5,6")
        if j == rigid_body:
            lines += [f"{section_node[j]},1,1", f"{section_node[j]},4,4"]
    lines += ["*STEP", "*FREQUENCY", str(2 * modes_asked + 4), "*END STEP"]
    return "\n".join(lines) + "\n", f"{len(beams) - ELEMENTS} B32R beams"


def read_frequencies(dat_path):
    """Every frequency (Hz) of ccx's eigenvalue output, in its order."""
    frequencies = []
    in_table = False
    with open(dat_path) as f:
        for line in f:
            if "E I G E N V A L U E   O U T P U T" in line:
                in_table = True
                continue
            if in_table and "P A R T I C I P A T I O N" in line:
                break
            fields = line.split()
            if in_table and len(fields) == 5 and fields[0].isdigit():
                frequencies.append(float(fields[3]))
    return frequencies


def bending_pairs(frequencies, tolerance=1e-5):
    """The frequencies that come twice (bending, one per plane), each once; modes alone are
    torsional or axial."""
    pairs = []
    k = 0
    while k < len(frequencies):
        if (k + 1 < len(frequencies)
                and abs(frequencies[k + 1] - frequencies[k]) <= tolerance * frequencies[k + 1]):
            pairs.append(0.5 * (frequencies[k] + frequencies[k + 1]))
            k += 2
        else:
            k += 1
    return pairs


def report_frequencies(report_tool, design_path, theory, modes):
    """torvanel-report's frequencies for the design with the given theory and a fine mesh."""
    with open(design_path, encoding="utf-8") as f:
        design = json.load(f)
    design["format"] = "torvanel-design/2"
    model = design.setdefault("model", {})
    model["theory"] = theory
    model["subdivision"] = 64
    model["modes"] = modes
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "design.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(design, f)
        out = subprocess.run([report_tool, "--json", path], check=True,
                             capture_output=True, text=True).stdout
    return [m["frequencyHz"] for m in json.loads(out)["modes"]]


def run_calculix(deck, work, name):
    """ccx on `deck` in the folder `work`; the bending frequencies (Hz) it finds."""
    with open(os.path.join(work, name + ".inp"), "w") as f:
        f.write(deck)
    # One thread unless told otherwise: the machine's other work keeps its share.
    env = dict(os.environ, OMP_NUM_THREADS=os.environ.get("OMP_NUM_THREADS", "1"))
    run = subprocess.run(["ccx", "-i", name], cwd=work, env=env, capture_output=True, text=True)
    if run.returncode != 0 or "*ERROR" in run.stdout:
        errors = [line for line in run.stdout.splitlines() if "ERROR" in line]
        fail(f"ccx failed on {name}.inp ({len(errors)} errors), first:\n" + "\n".join(errors[:5]))
    return bending_pairs(read_frequencies(os.path.join(work, name + ".dat")))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("design", help="a Torvanel design file (JSON)")
    parser.add_argument("--quarter-cells", type=int, default=4,
                        help="cells along a quarter of the circumference (default 4)")
    parser.add_argument("--cell-size", type=float, default=2.5,
                        help="largest radial cell depth in the rings, mm (default 2.5)")
    parser.add_argument("--axial-size", type=float, default=5.0,
                        help="largest brick length along the axis, mm (default 5)")
    parser.add_argument("--modes", type=int, help="bending modes to report (default: the design's)")
    parser.add_argument("--no-solid", action="store_true",
                        help="only the beam models (seconds instead of minutes)")
    parser.add_argument("--report-tool", default="build/cli/torvanel-report",
                        help="torvanel-report for the Torvanel columns ('' for none)")
    parser.add_argument("--keep", metavar="DIR", help="keep the ccx files in DIR")
    args = parser.parse_args()

    if shutil.which("ccx") is None:
        fail("ccx (Debian package calculix-ccx) is not installed")
    shaft = read_design(args.design)
    modes = args.modes or shaft["modes"]

    columns = []
    work = args.keep or tempfile.mkdtemp(prefix="torvanel-solid-")
    os.makedirs(work, exist_ok=True)
    try:
        if not args.no_solid:
            deck, description = build_deck(shaft, args.quarter_cells, args.cell_size,
                                           args.axial_size, modes)
            print(f"3D solid: {description}", flush=True)
            columns.append(("3D solid", run_calculix(deck, work, "solid")[:modes]))
        deck, description = build_beam_deck(shaft, modes)
        print(f"CalculiX beam: {description}")
        columns.append(("CalculiX beam", run_calculix(deck, work, "beam")[:modes]))
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    if args.report_tool:
        for theory, name in (("euler-bernoulli", "Euler-Bernoulli"), ("timoshenko", "Timoshenko")):
            columns.append((name, report_frequencies(args.report_tool, args.design, theory, modes)))

    reference = columns[0][1]
    print(f"frequencies in Hz; in brackets the deviation from the {columns[0][0]} in %")
    print("mode" + "".join(f"{name:>22}" for name, _ in columns))
    for k in range(modes):
        row = f"{k + 1:4d}"
        for c, (_, values) in enumerate(columns):
            if k >= len(values):
                row += f"{'-':>22}"
            elif c == 0 or k >= len(reference):
                row += f"{values[k]:22.6g}"
            else:
                row += f"{values[k]:13.6g} ({100 * (values[k] / reference[k] - 1):+6.2f})"
        print(row)

if __name__ == "__main__":
    main()
