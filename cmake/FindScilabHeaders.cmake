# Scilab's C API headers, from Debian's scilab-include. Cross builds use the
# same headers: they describe the same API on every platform.
find_path(SCILAB_INCLUDE_DIR api_scilab.h
  PATHS /usr/include/scilab
  NO_CMAKE_FIND_ROOT_PATH)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(ScilabHeaders REQUIRED_VARS SCILAB_INCLUDE_DIR)
