"""One adapter per library. Each reports its version and offers the workloads listed for it in WORKLOADS
as factories that build everything once and return the callable to be timed:

- expval(ansatz, threads) -> f(params) -> float
- gradient(ansatz, threads) -> f(params) -> numpy array of d<H>/d(param), in the ansatz's order
- qft(n, threads) -> (run() -> None, state() -> little-endian numpy state after the last run)
- noisy(ansatz, threads, shots) -> (f(params) -> estimated sum, f(params) -> estimate per term)
- sample_ghz / sample_random(n, threads, shots) -> (run() -> None, histogram() -> counts per basis index)
- pauli_build(count, locality) / pauli_product(count) -> (run() -> None, terms() -> (letters, qubits, coef)
  per term of the operator built by the last run)
"""

# What each adapter runs, in the column order of the results page. The QFT and sampling rows of this
# library come from the C++ benchmarks QftBench and SamplingBench instead: the Python package binds no
# way to read a final state or draw shots from it.
WORKLOADS = {
    "vodovere3": ("expval", "gradient", "noisy", "pauli_build", "pauli_product"),
    "qiskit-aer": ("expval", "qft", "noisy", "sample_ghz", "sample_random"),
    "qiskit": ("pauli_build", "pauli_product"),
    "qiskit-reverse": ("gradient",),
    "lightning": ("expval", "gradient", "qft"),
    "qulacs": ("expval", "gradient", "qft", "sample_ghz", "sample_random"),
}

TITLES = {
    "vodovere3": "vodovere3",
    "qiskit-aer": "qiskit-aer",
    "qiskit": "qiskit (SparsePauliOp)",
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
