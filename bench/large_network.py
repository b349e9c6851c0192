"""Writes a generated network file of many reactions and metabolites, for the time the reader
takes on large files: REACTIONS reactions (every third reversible) over METABOLITES internal
metabolites and a few external ones, each reaction consuming one or two metabolites and
producing one or two others, chosen by a fixed seed.

    python3 bench/large_network.py REACTIONS METABOLITES NETWORK
"""

import random
import sys


def main(reactions, metabolites, path):
    rng = random.Random(1)
    internal = ["M%d" % i for i in range(1, metabolites + 1)]
    external = ["X%d" % i for i in range(1, 21)]
    names = ["R%d" % j for j in range(1, reactions + 1)]
    reversible = [n for j, n in enumerate(names) if j % 3 == 0]
    irreversible = [n for j, n in enumerate(names) if j % 3 != 0]
    pool = internal + external
    with open(path, "w") as out:
        out.write("-ENZREV\n%s\n\n-ENZIRREV\n%s\n\n" % (" ".join(reversible), " ".join(irreversible)))
        out.write("-METINT\n%s\n\n-METEXT\n%s\n\n-CAT\n" % (" ".join(internal), " ".join(external)))
        for name in names:
            used = rng.sample(pool, 4)
            left = used[:rng.randint(1, 2)]
            right = used[2:2 + rng.randint(1, 2)]
            side = lambda ms: " + ".join("%d %s" % (rng.randint(1, 3), m) for m in ms)
            out.write("%s : %s = %s\n" % (name, side(left), side(right)))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("usage: python3 bench/large_network.py REACTIONS METABOLITES NETWORK")
    main(int(sys.argv[1]), int(sys.argv[2]), sys.argv[3])
