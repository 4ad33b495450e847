import importlib


def test_package_imports_with_docstring():
    package = importlib.import_module("vodovere3")
    assert "Variational" in package.__doc__
