# The interpreter of Debian's python3 package, which finds Debian's numpy,
# pytest and matplotlib; the first python3 on PATH may be another one
# without them. It is found through the package's files: python3 ships the
# interpreter /usr/bin/python3 in python3-minimal, on which it depends.
# -DPython_EXECUTABLE=... names another one.
execute_process(COMMAND dpkg-query -L python3 python3-minimal
                OUTPUT_VARIABLE debian_python_files ERROR_QUIET)
string(REGEX MATCH "(^|\n)(/[^\n]*/bin/python3)(\n|$)" debian_python "${debian_python_files}")
if(NOT CMAKE_MATCH_2 AND NOT Python_EXECUTABLE)
  message(FATAL_ERROR "The Python module needs Debian's python3 package (tools/setup.sh installs "
                      "it); -DTERFLD_PYTHON=OFF builds without the module")
endif()
set(Python_EXECUTABLE ${CMAKE_MATCH_2} CACHE FILEPATH
    "The interpreter of the Python module and its tests")
find_package(Python 3 REQUIRED COMPONENTS Interpreter Development.Module)
find_package(pybind11 2.6 CONFIG REQUIRED)

# Where cmake --install puts the module, under the prefix: the folder in
# which Debian's interpreter looks under /usr/local (the default prefix) and
# /usr, and one of those site.getsitepackages([prefix]) gives for any other.
set(TERFLD_PYTHON_INSTALL_DIR
    lib/python${Python_VERSION_MAJOR}.${Python_VERSION_MINOR}/dist-packages
    CACHE PATH "Folder of the Python module, relative to the install prefix")
