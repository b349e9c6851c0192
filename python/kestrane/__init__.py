"""kestrane: structural analysis of metabolic reaction networks in exact integer arithmetic.

Network.read(path), Network.from_model(path), Network.from_cobra(model) and Network(S,
reversible, ...) make a network; its kernel(), subsets(), convex_basis(), elementary_modes(),
conservation_relations() and nonnegative_conservation_relations() give the rows of the report's
sections as numpy arrays, and report(path) writes the command line's report.
"""

import pkgutil

# The extension module may sit in a kestrane folder of its own (a build tree) beside this one.
__path__ = pkgutil.extend_path(__path__, __name__)

from ._errors import Cancelled, Error, OutOfMemory  # noqa: E402
from .network import Network  # noqa: E402
from .results import FluxVectors, Relations, Vectors  # noqa: E402

__all__ = ["Network", "Vectors", "FluxVectors", "Relations", "Error", "OutOfMemory",
           "Cancelled"]

# Reading the modes files of other runs needs h5py.
try:
    from .modes_file import read_modes  # noqa: F401
except ImportError:
    pass
else:
    __all__.append("read_modes")
