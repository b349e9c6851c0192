"""A metabolic network and the sections of its analysis."""

import os
import sys

import numpy as np

from . import _kestrane
from .results import FluxVectors, Relations

_EXCHANGE_RULES = ("boundary", "external")


class _ProgressLine:
    """Draws the column steps of the running stage on one line of a stream."""

    def __init__(self, stream):
        self.stream = stream
        self.width = 0
        self.stage = None

    def __call__(self, stage, step, steps, rows):
        line = "%s: step %d of %d, %d rows" % (stage, step, steps, rows)
        if stage != self.stage and self.stage is not None:
            # Each stage keeps its last line.
            self.stream.write("\n")
            self.width = 0
        self.stage = stage
        self.stream.write("\r" + line.ljust(self.width))
        self.stream.flush()
        self.width = len(line)

    def close(self):
        if self.width:
            self.stream.write("\n")
            self.stream.flush()


def _threads(threads):
    if threads is None:
        return 0
    if isinstance(threads, bool) or int(threads) != threads or threads < 1:
        raise ValueError("threads must be a whole number from 1 on, or None for every core")
    return int(threads)


def _run(compute, threads, progress, cancel):
    """compute(threads, callback, cancel) with progress=True drawn on standard error."""
    if progress is True:
        line = _ProgressLine(sys.stderr)
        try:
            return compute(_threads(threads), line, cancel)
        finally:
            line.close()
    if progress is not None and not callable(progress):
        raise TypeError("progress must be True, None or a callable")
    return compute(_threads(threads), progress, cancel)


def _exchange_external(exchange):
    if exchange not in _EXCHANGE_RULES:
        raise ValueError("exchange must be 'boundary' or 'external', not %r" % (exchange,))
    return exchange == "external"


def _names(names, count, prefix, kind):
    if names is None:
        return ["%s%d" % (prefix, i + 1) for i in range(count)]
    names = [str(name) for name in names]
    if len(names) != count:
        raise ValueError("%d %s names for %d %ss" % (len(names), kind, count, kind))
    return names


def _columns(stoichiometry):
    """The non-zero coefficients of each column as (row, value), and the matrix's shape."""
    if hasattr(stoichiometry, "tocsc"):
        matrix = stoichiometry.tocsc()
        matrix.sum_duplicates()
        rows, values, starts = matrix.indices, matrix.data, matrix.indptr
        shape = matrix.shape
        spans = [(starts[j], starts[j + 1]) for j in range(shape[1])]
        entries = [(rows[a:b], values[a:b]) for a, b in spans]
    else:
        matrix = np.asarray(stoichiometry)
        if matrix.ndim != 2:
            raise ValueError("the stoichiometric matrix must have two dimensions")
        shape = matrix.shape
        entries = []
        for j in range(shape[1]):
            rows = np.flatnonzero(matrix[:, j])
            entries.append((rows, matrix[rows, j]))
    columns = []
    for rows, values in entries:
        try:
            values = np.asarray(values, dtype=float)
        except (TypeError, ValueError):
            raise TypeError("stoichiometric coefficients must be numbers") from None
        if not np.all(np.isfinite(values)):
            raise ValueError("stoichiometric coefficients must be finite")
        columns.append([(int(i), float(v)) for i, v in zip(rows, values) if v != 0])
    return shape, columns


class Network:
    """A metabolic network: reactions (columns, irreversible ones first as the report sorts
    them), metabolites (rows, internal ones first) and their stoichiometric matrix.

    Network(S, reversible, reactions=None, metabolites=None, external=None) makes one from a
    stoichiometric matrix S (metabolites x reactions, a numpy array or a scipy.sparse matrix),
    the reversibility of each reaction, their names (R1, R2, ... and M1, M2, ... by default) and
    the external metabolites (names, or one boolean per metabolite). Whole coefficients are
    taken as they are, decimal ones are scaled to whole numbers per reaction, and names and
    exchange reactions follow the rules of kestrane-import.
    """

    def __init__(self, S, reversible, reactions=None, metabolites=None, external=None):
        (metabolite_count, reaction_count), columns = _columns(S)
        reversible = [bool(r) for r in np.asarray(reversible, dtype=bool).ravel()]
        if len(reversible) != reaction_count:
            raise ValueError("%d reversibilities for %d reactions"
                             % (len(reversible), reaction_count))
        reactions = _names(reactions, reaction_count, "R", "reaction")
        metabolites = _names(metabolites, metabolite_count, "M", "metabolite")
        text = _kestrane.arrays_network_text(reactions, reversible, metabolites,
                                             _external_flags(external, metabolites), columns)
        self._network = _kestrane.Network.from_text(text, "arrays")

    @classmethod
    def read(cls, path):
        """The network of a network file."""
        return cls._of(_kestrane.Network.read(os.fspath(path)))

    @classmethod
    def from_text(cls, text, source="network"):
        """The network of the text of a network file; source is the report's input file."""
        return cls._of(_kestrane.Network.from_text(text, source))

    @classmethod
    def from_model(cls, path, drop=(), external=(), exchange="boundary"):
        """The network kestrane-import makes of an SBML or COBRA JSON model file (plain or
        gzip-compressed), with its options --drop, --external and --exchange. A file that
        cannot be read raises OSError."""
        path = os.fspath(path)
        exchange_external = _exchange_external(exchange)
        with open(path, "rb") as model:
            content = model.read()
        text = _kestrane.model_network_text(content, path, os.path.basename(path),
                                            list(drop), list(external), exchange_external)
        return cls._of(_kestrane.Network.from_text(text, path))

    @classmethod
    def from_cobra(cls, model, drop=(), external=(), exchange="boundary"):
        """The network kestrane-import makes of a cobrapy Model, read as its COBRA JSON."""
        import cobra.io

        name = "cobrapy model %s" % (model.id or "")
        text = _kestrane.model_network_text(cobra.io.to_json(model).encode(), name.rstrip(),
                                            name.rstrip(), list(drop), list(external),
                                            _exchange_external(exchange))
        return cls._of(_kestrane.Network.from_text(text, model.id or "model"))

    @classmethod
    def _of(cls, network):
        self = cls.__new__(cls)
        self._network = network
        return self

    @property
    def reactions(self):
        """Reaction names in column order."""
        return tuple(self._network.reactions)

    @property
    def reversible(self):
        """Per reaction, True where it is reversible."""
        return np.array(self._network.reversible, dtype=bool)

    @property
    def metabolites(self):
        """Metabolite names in row order: the internal ones, then the external ones."""
        return tuple(self._network.metabolites)

    @property
    def external(self):
        """Per metabolite, True where it is external."""
        return np.array(self._network.external, dtype=bool)

    @property
    def internal_metabolites(self):
        return tuple(m for m, e in zip(self.metabolites, self._network.external) if not e)

    @property
    def stoichiometry(self):
        """The stoichiometric matrix, metabolites x reactions, as int32."""
        return self._network.stoichiometry.copy()

    def _reaction_rows(self, section, threads, progress, cancel):
        return FluxVectors(section, self._section(section, threads, progress, cancel),
                           self.reactions)

    def _relation_rows(self, section, threads, progress, cancel):
        return Relations(section, self._section(section, threads, progress, cancel),
                         self.internal_metabolites)

    def _section(self, section, threads, progress, cancel):
        return _run(lambda *run: self._network.section(section, *run), threads, progress,
                    cancel)

    def kernel(self, threads=None, progress=None, cancel=None):
        """The kernel vectors of the report's KERNEL section."""
        return self._reaction_rows("kernel", threads, progress, cancel)

    def subsets(self, threads=None, progress=None, cancel=None):
        """The enzyme subsets of the report's SUBSETS OF REACTIONS section."""
        return self._reaction_rows("subsets", threads, progress, cancel)

    def convex_basis(self, threads=None, progress=None, cancel=None):
        """The vectors of the report's CONVEX BASIS section (none where there is no basis)."""
        return self._reaction_rows("convex_basis", threads, progress, cancel)

    def elementary_modes(self, threads=None, progress=None, cancel=None):
        """The elementary flux modes of the report's ELEMENTARY MODES section, in its order.

        threads: how many threads compute (None: every core). progress: True draws the column
        steps on standard error; a callable receives (stage, step, steps, rows) for each, and
        what it raises cancels the computation and is raised here. cancel: a threading.Event
        whose setting (from another thread) cancels the computation with kestrane.Cancelled.
        Ctrl-C stops the computation with KeyboardInterrupt.
        """
        return self._reaction_rows("elementary_modes", threads, progress, cancel)

    def conservation_relations(self, threads=None, progress=None, cancel=None):
        """The rows of the report's CONSERVATION RELATIONS section."""
        return self._relation_rows("conservation_relations", threads, progress, cancel)

    def nonnegative_conservation_relations(self, threads=None, progress=None, cancel=None):
        """The rows of the report's NON-NEGATIVE CONSERVATION RELATIONS section."""
        return self._relation_rows("nonnegative_conservation_relations", threads, progress,
                                   cancel)

    def report(self, path, threads=None, progress=None, cancel=None):
        """Writes the report the command line `kestrane NETWORK path` writes, byte for byte;
        its banner names the program "kestrane" and its input file is the path the network was
        read from (the model's path for from_model, "arrays" for arrays, the model's id for
        from_cobra)."""
        _run(lambda *run: self._network.report(os.fspath(path), *run), threads, progress,
             cancel)

    def __repr__(self):
        return "<kestrane.Network: %d reactions, %d metabolites>" % (len(self.reactions),
                                                                     len(self.metabolites))


def _external_flags(external, metabolites):
    if external is None:
        return [False] * len(metabolites)
    external = list(external)
    if len(external) == len(metabolites) and all(
            isinstance(e, (bool, np.bool_)) for e in external):
        return [bool(e) for e in external]
    unknown = [str(e) for e in external if str(e) not in metabolites]
    if unknown:
        raise ValueError("external metabolites not among the metabolites: %s"
                         % ", ".join(unknown))
    named = set(str(e) for e in external)
    return [m in named for m in metabolites]
