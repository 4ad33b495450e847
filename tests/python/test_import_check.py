import glob
import os
import subprocess
import sys

import pytest


def next_minor_interpreters():
    """Real CPython binaries of the next minor version, found beside this one (version managers keep them).

    Older and later interpreters lack symbols the module links against, so they fail before its own check.
    """
    versions_root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.realpath(sys.executable))))
    wanted = f"{sys.version_info[0]}.{sys.version_info[1] + 1}."
    return sorted(glob.glob(os.path.join(versions_root, wanted + "*", "bin", "python3")))


OTHER_INTERPRETERS = next_minor_interpreters()


@pytest.mark.skipif(not OTHER_INTERPRETERS, reason="no other CPython on this machine")
def test_another_interpreter_version_is_refused_at_import():
    package_dir = os.path.dirname(__import__("vodovere3").__file__)
    module_file = glob.glob(os.path.join(package_dir, "vqcircuit*.so"))[0]
    # Loaded by path: the file name's ABI tag would otherwise stop the other interpreter from finding it.
    code = ("import importlib.util as u; s = u.spec_from_file_location('vqcircuit', %r); "
            "u.module_from_spec(s)" % module_file)
    completed = subprocess.run([OTHER_INTERPRETERS[0], "-c", code], capture_output=True, text=True)
    assert "ImportError: Python version mismatch: module was compiled for Python 3.11, but the interpreter " \
           "version is incompatible: " in completed.stderr
