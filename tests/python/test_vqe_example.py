import pathlib
import runpy

EXAMPLE = pathlib.Path(__file__).resolve().parents[2] / "examples" / "vqe_ising.py"


def test_main_job_reaches_the_exact_ground_energy():
    example = runpy.run_path(str(EXAMPLE))
    final, exact = example["minimise"](report=lambda line: None)
    assert abs(final - exact) < 1e-2
