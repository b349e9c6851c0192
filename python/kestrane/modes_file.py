"""Reads the HDF5 mode files that ``kestrane --modes FILE.h5 NETWORK REPORT`` writes.

The file holds, in its root group, the datasets ``modes`` (modes x reactions: int32 or int64
where every value fits, else the decimal digits of each value as strings), ``reactions``,
``reversible`` (1 = reversible), ``metabolites`` (internal ones first), ``external`` (1 =
external) and ``stoichiometry`` (metabolites x reactions), and the attributes ``version`` and
``network_sha256``.

    from kestrane.modes_file import read_modes
    found = read_modes("modes.h5")
    found.modes[:, found.reactions.index("Hex")]
"""

from dataclasses import dataclass
from typing import List

import h5py
import numpy as np


@dataclass(frozen=True)
class Mode_File:
    """The contents of a mode file, rows of ``modes`` and ``stoichiometry`` in the file's order.

    ``modes`` is an int32 or int64 array as stored, or, where a value does not fit 64 bits, an
    object array of Python ints, exact. ``reversible`` and ``external`` are boolean arrays."""

    modes: np.ndarray
    reactions: List[str]
    reversible: np.ndarray
    metabolites: List[str]
    external: np.ndarray
    stoichiometry: np.ndarray
    version: str
    network_sha256: str


def _text(value):
    return value.decode("utf-8") if isinstance(value, bytes) else str(value)


def _names(dataset):
    return [_text(name) for name in dataset[()]]


def _modes(dataset):
    values = dataset[()]
    if values.dtype.kind in "iu":
        return values
    # Values beyond 64 bits are stored as their decimal digits.
    exact = np.empty(values.shape, dtype=object)
    for index, digits in np.ndenumerate(values):
        exact[index] = int(_text(digits))
    return exact


def read_modes(path):
    """The mode file at ``path`` as a ``Mode_File``; ValueError when its parts do not agree."""
    with h5py.File(path, "r") as f:
        found = Mode_File(
            modes=_modes(f["modes"]),
            reactions=_names(f["reactions"]),
            reversible=f["reversible"][()].astype(bool),
            metabolites=_names(f["metabolites"]),
            external=f["external"][()].astype(bool),
            stoichiometry=f["stoichiometry"][()],
            version=_text(f.attrs["version"]),
            network_sha256=_text(f.attrs["network_sha256"]),
        )
    reactions = len(found.reactions)
    metabolites = len(found.metabolites)
    if (found.modes.ndim != 2 or found.modes.shape[1] != reactions
            or found.reversible.shape != (reactions,) or found.external.shape != (metabolites,)
            or found.stoichiometry.shape != (metabolites, reactions)):
        raise ValueError("%s: the datasets of the mode file do not agree in size" % path)
    return found
