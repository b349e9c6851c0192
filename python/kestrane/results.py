"""The rows of one section of the report as numpy arrays."""

import numpy as np


class Vectors:
    """The rows of one section: .values holds them as a numpy array (one row per vector, one
    column per name of .columns), int32 where every value fits 32 bits, int64 where every value
    fits 64 bits, else an array of Python's integers (dtype object). The rows are those of the
    report's section, in its order."""

    def __init__(self, section, values, columns):
        self.section = section
        self.values = values
        self.columns = tuple(columns)

    @property
    def supports(self):
        """Where each row is not zero, as a boolean array of the same shape."""
        return np.not_equal(self.values, 0).astype(bool)

    def __len__(self):
        return self.values.shape[0]

    def to_pandas(self):
        """The rows as a pandas DataFrame with the names as columns (needs pandas)."""
        import pandas

        return pandas.DataFrame(self.values, columns=list(self.columns))

    def __repr__(self):
        rows, columns = self.values.shape
        return "<%s %s: %d x %d, %s>" % (type(self).__name__, self.section, rows, columns,
                                        self.values.dtype)


class FluxVectors(Vectors):
    """Rows over the reactions: elementary modes, convex basis vectors, kernel vectors or
    enzyme subsets."""

    @property
    def modes(self):
        return self.values

    @property
    def reactions(self):
        return self.columns


class Relations(Vectors):
    """Rows over the internal metabolites: conservation relations."""

    @property
    def relations(self):
        return self.values

    @property
    def metabolites(self):
        return self.columns
