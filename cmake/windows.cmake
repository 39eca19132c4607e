# The Windows build (mingw-w64 cross build): vantorel64.dll or vantorel32.dll,
# its short-wait twin for the tests, and Scilab's import libraries.

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(VANTOREL_BITS 64)
else()
  set(VANTOREL_BITS 32)
endif()

# No mingw runtime DLL beside ours: everything of libgcc and libstdc++ goes
# into each DLL and exe, which then import only Windows' own DLLs.
add_link_options(-static -static-libgcc -static-libstdc++)

# Import libraries for Scilab's DLLs, made from the lists of the functions the
# gateway calls. A function missing from a list fails the link.
if(NOT CMAKE_DLLTOOL)
  message(FATAL_ERROR "CMAKE_DLLTOOL is not set; use the mingw toolchain files in cmake/")
endif()
set(VANTOREL_SCILAB_DLLS api_scilab ast output_stream)
set(scilab_import_dir ${CMAKE_BINARY_DIR}/scilab-imports)
foreach(dll ${VANTOREL_SCILAB_DLLS})
  set(def ${CMAKE_CURRENT_SOURCE_DIR}/cmake/scilab-imports/${dll}.def)
  set(lib ${scilab_import_dir}/lib${dll}.a)
  add_custom_command(OUTPUT ${lib}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${scilab_import_dir}
    COMMAND ${CMAKE_DLLTOOL} -d ${def} -l ${lib}
    DEPENDS ${def}
    COMMENT "Import library for Scilab's ${dll}.dll")
  list(APPEND scilab_import_libs ${lib})
endforeach()
add_custom_target(vantorel_scilab_imports DEPENDS ${scilab_import_libs})

add_library(vantorel_platform OBJECT hostlink/platform/win32_platform.cpp)
target_include_directories(vantorel_platform PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})

# One gateway DLL; attach and detach run from its DllMain.
function(vantorel_gateway_library target wait_ms)
  add_library(${target} SHARED gateway/module_state.cpp gateway/dll_main_win32.cpp
    $<TARGET_OBJECTS:vantorel_core> $<TARGET_OBJECTS:vantorel_platform>)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${SCILAB_INCLUDE_DIR})
  target_compile_definitions(${target} PRIVATE VANTOREL_REPLY_WAIT_MS=${wait_ms})
  add_dependencies(${target} vantorel_scilab_imports)
  target_link_libraries(${target} PRIVATE vantorel_protocol vantorel_waits ${scilab_import_libs} user32)
  set_target_properties(${target} PROPERTIES PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()
vantorel_gateway_library(vantorel${VANTOREL_BITS} 60000)
vantorel_gateway_library(vantorel${VANTOREL_BITS}_shortwait ${VANTOREL_SHORT_WAIT_MS})

# The driver and the Scilab API double that the Wine tests run; the tests
# themselves are registered by the Linux build.
option(VANTOREL_WINDOWS_TEST_PROGRAMS "build the programs the Wine tests run" ON)
if(VANTOREL_WINDOWS_TEST_PROGRAMS)
  add_subdirectory(tests/windows)
endif()

# The Windows loader, the same for both word sizes; it goes into the package.
string(REPLACE ";" "\", \"" VANTOREL_NAMES_SCI "${VANTOREL_FUNCTION_NAMES}")
configure_file(packaging/loader-windows.sce.in ${CMAKE_BINARY_DIR}/loader.sce @ONLY)
