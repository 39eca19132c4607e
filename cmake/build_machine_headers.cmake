# Header-only libraries of the build machine for the mingw build: Debian's
# CLI11, nlohmann-json, Boost and Eigen are plain C++ headers, which the cross
# compiler can use; but they stand in /usr/include beside the build
# machine's C library, which it must not see. So each is reached through a
# folder of its own holding a link to it, under the target name its own
# package gives it on Linux.
function(vantorel_build_machine_headers target package)
  set(dir ${CMAKE_BINARY_DIR}/build-machine-headers/${package})
  file(MAKE_DIRECTORY ${dir})
  foreach(folder ${ARGN})
    if(NOT EXISTS /usr/include/${folder})
      message(FATAL_ERROR "/usr/include/${folder} was not found (Debian package ${package})")
    endif()
    # A folder below /usr/include (eigen3/Eigen) is reached by its last name.
    get_filename_component(link ${folder} NAME)
    file(CREATE_LINK /usr/include/${folder} ${dir}/${link} SYMBOLIC)
  endforeach()
  string(MAKE_C_IDENTIFIER ${target} name)
  add_library(vantorel_headers_${name} INTERFACE)
  target_include_directories(vantorel_headers_${name} SYSTEM INTERFACE ${dir})
  add_library(${target} ALIAS vantorel_headers_${name})
endfunction()

vantorel_build_machine_headers(CLI11::CLI11 libcli11-dev CLI)
vantorel_build_machine_headers(nlohmann_json::nlohmann_json nlohmann-json3-dev nlohmann)
vantorel_build_machine_headers(Boost::headers libboost-dev boost)
vantorel_build_machine_headers(Eigen3::Eigen libeigen3-dev eigen3/Eigen)
