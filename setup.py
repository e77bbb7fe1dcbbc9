# The build step of pyproject.toml: the module built by the project's own
# CMake, for the Python that runs this, then placed in the wheel with its
# type stubs and the shipped potentials.
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE = Path(__file__).resolve().parent


def version():
    text = (SOURCE / "CMakeLists.txt").read_text()
    return re.search(r"project\(pairscore VERSION ([0-9.]+)", text).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = Path(self.build_temp).resolve() / "cmake"
        jobs = os.environ.get("PAIRSCORE_JOBS", str(os.cpu_count() or 2))
        subprocess.check_call(["cmake", "-S", str(SOURCE), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                               "-DPAIRSCORE_TESTS=OFF", "-DPAIRSCORE_BENCH=OFF",
                               "-DPython_EXECUTABLE=" + sys.executable], stdout=subprocess.DEVNULL)
        subprocess.check_call(["cmake", "--build", str(build), "--target", "pairscore_python", "shipped_potentials",
                               "-j", jobs], stdout=subprocess.DEVNULL)
        built = next((build / "python").glob("pairscore*.so"))
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)
        shutil.copyfile(SOURCE / "python" / "pairscore.pyi", target.parent / "pairscore.pyi")
        # The potentials, with their compiled tables, go beside the module, where Potential.default() looks.
        data = target.parent / "pairscore-data"
        shutil.rmtree(data, ignore_errors=True)
        shutil.copytree(build / "potentials", data)


# Its own build folder, away from the CMake build tree a checkout may have in build/.
setup(version=version(), ext_modules=[Extension("pairscore", sources=[])], cmdclass={"build_ext": CMakeBuild},
      options={"build": {"build_base": "build-python"}})
