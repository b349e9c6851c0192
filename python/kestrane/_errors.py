"""The exceptions of the package, made from the engine's failures."""


class Error(RuntimeError):
    """An input kestrane refuses or a computation it cannot finish.

    str(error) is the message the command line prints for it, without the blank lines around
    it, followed on a line of its own by what it prints on standard error (.error_text: the
    system's reason why a file cannot be written, mostly empty); .status is the command line's
    exit status, and .failure the kind of failure: "input", "out_of_memory", "value_too_large",
    "system" or "cancelled".
    """

    def __init__(self, message, status=1, failure="input", error_text=""):
        super().__init__("\n".join(t for t in (message, error_text) if t))
        self.status = status
        self.failure = failure
        self.error_text = error_text


class OutOfMemory(Error, MemoryError):
    """An allocation failed; the message names what was being allocated."""


class Cancelled(Error):
    """The computation was cancelled by its progress callback or its cancel event (Ctrl-C
    raises KeyboardInterrupt instead)."""


_KINDS = {"out_of_memory": OutOfMemory, "cancelled": Cancelled}


def error_for(failure, status, message, error_text=""):
    """The exception for a failure of the engine or the importer."""
    return _KINDS.get(failure, Error)(message.strip("\n"), status, failure,
                                      error_text.strip("\n"))
