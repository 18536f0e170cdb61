# Runs at install time (from cmake/HtzInstall.cmake) with CMAKE_INSTALL_PREFIX
# set to the program folder and HTZ_PACKAGING_DIR to this folder: writes the
# two launchers for that folder and the default config.ini.

get_filename_component(htz_folder "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(htz_target "$ENV{DESTDIR}${htz_folder}")

# Values of string keys: a backslash is written as "\\".
function(htz_desktop_string value out)
  string(REPLACE "\\" "\\\\" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# The program of an Exec line, always quoted so that any folder name works:
# inside the quotes ", `, $ and \ take a backslash, then the string escape
# doubles every backslash, and % (field codes) is doubled.
function(htz_exec_program path out)
  string(REPLACE "\\" "\\\\" path "${path}")
  string(REPLACE "\"" "\\\"" path "${path}")
  string(REPLACE "`" "\\`" path "${path}")
  string(REPLACE "$" "\\$" path "${path}")
  string(REPLACE "\\" "\\\\" path "${path}")
  string(REPLACE "%" "%%" path "${path}")
  set(${out} "\"${path}\"" PARENT_SCOPE)
endfunction()

function(htz_write_launcher template program)
  htz_exec_program("${htz_folder}/${program}" HTZ_EXEC)
  htz_desktop_string("${htz_folder}" HTZ_PATH)
  htz_desktop_string("${htz_folder}/htz710.png" HTZ_ICON)
  string(REGEX REPLACE "\\.in$" "" name "${template}")
  message(STATUS "Installing: ${htz_target}/${name}")
  configure_file("${HTZ_PACKAGING_DIR}/${template}" "${htz_target}/${name}" @ONLY)
  file(CHMOD "${htz_target}/${name}"
    PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()

htz_write_launcher(htz-710.desktop.in HTZ-710)
htz_write_launcher(flashtool.desktop.in flashtool)

if(EXISTS "${htz_target}/config.ini")
  message(STATUS "Keeping: ${htz_target}/config.ini")
else()
  message(STATUS "Installing: ${htz_target}/config.ini")
  file(COPY "${HTZ_PACKAGING_DIR}/config.ini" DESTINATION "${htz_target}")
endif()
