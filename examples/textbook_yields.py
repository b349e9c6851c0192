"""Product yields on glucose of every elementary mode of cobrapy's E. coli core model.

From cobrapy's bundled textbook model to a histogram of the yields: the biomass reaction is
dropped so that the modes are those of the central metabolism (some 16,700, a few seconds), and
glucose is only taken up, so that it is the one carbon source (every other exchange of a carbon
compound only secretes). Each mode's yield of a product is its net secretion of the product per
glucose taken up, in moles per mole, exact as a fraction of the mode's integers.

    /usr/bin/python3 examples/textbook_yields.py [PNG]

writes the histogram to examples/textbook_yields.png (or PNG) and prints the best yields.
"""

import os
import sys
from fractions import Fraction

import cobra.io
import matplotlib
import numpy as np

import kestrane

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

PRODUCTS = {"ac_e": "acetate", "etoh_e": "ethanol", "for_e": "formate", "succ_e": "succinate",
            "lac__D_e": "D-lactate", "co2_e": "CO2"}


def main(png):
    model = cobra.io.load_model("textbook")
    # Glucose uptake only: its exchange runs backwards in the network, from glc__D_e_b.
    model.reactions.EX_glc__D_e.upper_bound = 0
    network = kestrane.Network.from_cobra(model, drop=["Biomass_Ecoli_core"])
    print("%d reactions, %d internal metabolites"
          % (len(network.reactions), np.count_nonzero(~network.external)))
    modes = network.elementary_modes(progress=True).modes
    print("%d elementary modes" % len(modes))

    # Net production of each external metabolite per mode: each exchange reaction moves its
    # metabolite to or from the boundary metabolite <metabolite>_b, which counts it.
    external = network.stoichiometry[network.external].astype(np.int64)
    net = dict(zip(np.array(network.metabolites)[network.external],
                   external @ modes.astype(np.int64).T))
    uptake = -net["glc__D_e_b"]
    on_glucose = uptake > 0
    print("%d modes take up glucose" % np.count_nonzero(on_glucose))

    figure, axes = plt.subplots(2, 3, figsize=(12, 7), sharey=True)
    for axis, (metabolite, name) in zip(axes.ravel(), PRODUCTS.items()):
        made = net[metabolite + "_b"][on_glucose]
        yields = made / uptake[on_glucose]
        best = int(np.argmax(yields))
        print("%-10s largest yield %s mol/mol glucose, in %d modes with any"
              % (name, Fraction(int(made[best]), int(uptake[on_glucose][best])),
                 np.count_nonzero(made > 0)))
        axis.hist(yields[made > 0], bins=40, color="tab:blue")
        axis.set_title("%s (%d modes)" % (name, np.count_nonzero(made > 0)))
        axis.set_xlabel("mol per mol glucose")
        axis.set_yscale("log")
    axes[0, 0].set_ylabel("elementary modes")
    axes[1, 0].set_ylabel("elementary modes")
    figure.suptitle("Yields on glucose of the elementary modes of E. coli core (textbook model, "
                    "biomass reaction dropped)")
    figure.tight_layout()
    figure.savefig(png, dpi=90)
    print("wrote %s" % png)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else
         os.path.join(os.path.dirname(os.path.abspath(__file__)), "textbook_yields.png"))
