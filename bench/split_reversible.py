"""Writes a network in which every reversible reaction R is split into two irreversible ones,
R_f (as written) and R_b (backwards), as many groups do before an analysis: its cone is pointed,
so its convex basis already is its set of elementary modes. Each mode of the original network
that uses R backwards uses R_b instead, and each mode made only of reversible reactions comes
once per direction; the split adds one futile cycle (R_f, R_b) per reversible reaction.

    python3 bench/split_reversible.py NETWORK OUTPUT
"""

import re
import sys

SECTIONS = ("-ENZREV", "-ENZIRREV", "-METINT", "-METEXT", "-CAT")


def sections_of(text):
    """The lines of each section, by its key."""
    found = {key: [] for key in SECTIONS}
    current = None
    for line in text.split("\n"):
        if line.strip() in SECTIONS:
            current = line.strip()
        elif current is not None:
            found[current].append(line)
    return found


def equations_of(lines):
    """Each equation as (reaction, left side, right side); a line without a colon goes on the
    equation before it."""
    joined = []
    for line in lines:
        if not line.strip():
            continue
        if ":" in line or not joined:
            joined.append(line.strip())
        else:
            joined[-1] += " " + line.strip()
    equations = []
    for equation in joined:
        reaction, body = (part.strip() for part in equation.split(":", 1))
        body = re.sub(r"\s\.\s*$", "", " " + body).strip()
        left, right = (side.strip() for side in body.split("=", 1))
        equations.append((reaction, left, right))
    return equations


def main(network, output):
    found = sections_of(open(network).read())
    reversible = " ".join(found["-ENZREV"]).split()
    irreversible = " ".join(found["-ENZIRREV"]).split()
    split = set(reversible)
    lines = []
    for reaction, left, right in equations_of(found["-CAT"]):
        if reaction in split:
            lines.append("%s_f : %s = %s" % (reaction, left, right))
            lines.append("%s_b : %s = %s" % (reaction, right, left))
        else:
            lines.append("%s : %s = %s" % (reaction, left, right))
    names = irreversible + [r + suffix for r in reversible for suffix in ("_f", "_b")]
    with open(output, "w") as out:
        out.write("%s with every reversible reaction split in two (bench/split_reversible.py)\n"
                  % network.split("/")[-1])
        out.write("-ENZREV\n\n-ENZIRREV\n%s\n\n" % " ".join(names))
        out.write("-METINT\n%s\n\n" % " ".join(" ".join(found["-METINT"]).split()))
        out.write("-METEXT\n%s\n\n" % " ".join(" ".join(found["-METEXT"]).split()))
        out.write("-CAT\n%s\n" % "\n".join(lines))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: python3 bench/split_reversible.py NETWORK OUTPUT")
    main(sys.argv[1], sys.argv[2])
