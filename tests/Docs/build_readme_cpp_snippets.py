"""Builds and runs every C++ block of the README the way the README tells a user to.

The library is installed into a private prefix, and a project made of the README's CMake block finds it
with find_package. Each ```cpp block is a whole program and becomes an executable of its own, which must
build and exit with status 0.

    python3 build_readme_cpp_snippets.py README BUILD_DIR WORK_DIR [COMPILER_LAUNCHER]
"""
import pathlib
import re
import shutil
import subprocess
import sys


def blocks(text, language):
    return re.findall(r"^```" + language + r"\n(.*?)^```$", text, flags=re.S | re.M)


def run(command, what):
    completed = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if completed.returncode != 0:
        sys.exit(f"{what} failed ({completed.returncode}):\n{completed.stdout}")
    return completed.stdout


def main():
    readme, build_dir, work_dir = (pathlib.Path(argument) for argument in sys.argv[1:4])
    launcher = sys.argv[4] if len(sys.argv) > 4 else ""
    text = readme.read_text()
    cpp_blocks, cmake_blocks = blocks(text, "cpp"), blocks(text, "cmake")
    if not cpp_blocks or len(cmake_blocks) != 1:
        sys.exit(f"the README should hold C++ blocks and one CMake block; found {len(cpp_blocks)} "
                 f"and {len(cmake_blocks)}")
    consumer_lines = cmake_blocks[0]
    if "target_link_libraries(app " not in consumer_lines:
        sys.exit("the README's CMake block should link a target named app")

    shutil.rmtree(work_dir, ignore_errors=True)
    prefix, project, project_build = work_dir / "prefix", work_dir / "project", work_dir / "build"
    run(["cmake", "--install", str(build_dir), "--prefix", str(prefix)], "installing the library")

    project.mkdir(parents=True)
    # No language standard of its own: linking the installed target must be all a reader needs.
    lists = ["cmake_minimum_required(VERSION 3.25)", "project(readme_snippets LANGUAGES CXX)"]
    for number, source in enumerate(cpp_blocks, start=1):
        (project / f"snippet{number}.cpp").write_text(source)
        lists.append(f"add_executable(app{number} snippet{number}.cpp)")
        lists.append(consumer_lines.replace("(app ", f"(app{number} "))
    (project / "CMakeLists.txt").write_text("\n".join(lists) + "\n")

    configure = ["cmake", "-S", str(project), "-B", str(project_build), "-DCMAKE_BUILD_TYPE=Release",
                 f"-DCMAKE_PREFIX_PATH={prefix}"]
    if launcher:
        configure.append(f"-DCMAKE_CXX_COMPILER_LAUNCHER={launcher}")
    run(configure, "configuring the README's project")
    run(["cmake", "--build", str(project_build)], "building the README's C++ blocks")
    for number in range(1, len(cpp_blocks) + 1):
        run([str(project_build / f"app{number}")], f"the README's C++ block {number}")


if __name__ == "__main__":
    main()
