"""One adapter per library. Each reports its version and offers the workloads listed for it in WORKLOADS
as factories that build everything once and return the callable to be timed:

- expval(ansatz, threads) -> f(params) -> float
- gradient(ansatz, threads) -> f(params) -> numpy array of d<H>/d(param), in the ansatz's order
- qft(n, threads) -> (run() -> None, state() -> little-endian numpy state after the last run)
"""

# What each adapter runs, in the column order of the results page. The QFT row of this library comes
# from the C++ benchmark QftBench instead: the Python package binds no way to read a final state.
WORKLOADS = {
    "vodovere3": ("expval", "gradient"),
    "qiskit-aer": ("expval", "qft"),
    "qiskit-reverse": ("gradient",),
    "lightning": ("expval", "gradient", "qft"),
    "qulacs": ("expval", "gradient", "qft"),
}

TITLES = {
    "vodovere3": "vodovere3",
    "qiskit-aer": "qiskit-aer",
    "qiskit-reverse": "qiskit (reverse grad)",
    "lightning": "lightning.qubit",
    "qulacs": "qulacs",
}

OURS = "vodovere3"


def package_versions(*packages):
    from importlib.metadata import version

    return ", ".join(f"{p} {version(p)}" for p in packages)


def load(name):
    import importlib

    return importlib.import_module(f"libs.{name.replace('-', '_')}")
