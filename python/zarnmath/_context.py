"""The library keeps one object of some kinds at a time (the level context, the MD2 staging
model, the MD3 player in slot 0). A Python object that stands for one of them remembers whether
it is still the one the library holds, so a query never answers silently for another."""
from __future__ import annotations


class StaleObject(RuntimeError):
    pass


class Held:
    """Base of the Python objects for the library's single-instance state."""

    _holders: dict[str, "Held"] = {}
    _kind = ""

    def _take(self) -> None:
        Held._holders[self._kind] = self

    def _release(self) -> None:
        if Held._holders.get(self._kind) is self:
            del Held._holders[self._kind]

    @property
    def is_current(self) -> bool:
        """True while the library still holds this object's data."""
        return Held._holders.get(self._kind) is self

    def _check(self) -> None:
        if not self.is_current:
            raise StaleObject(f"this {type(self).__name__} has been closed or replaced by a "
                              "newer load: the library holds one at a time")

    def __enter__(self):
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    def close(self) -> None:
        raise NotImplementedError
