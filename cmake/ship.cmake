# What ships: each program and library of dist/ is installed stripped, its debugging information
# kept beside the build (<name>.debug next to the built file, named in the shipped file's
# debug link), so that crash dumps from the field can still be read. The target `ship` builds
# what dist/ and the demo need, and nothing else.
find_program(OXLAN_OBJCOPY NAMES ${OXLAN_TRIPLE}-objcopy objcopy REQUIRED)
set(OXLAN_SHIP_DIR ${CMAKE_BINARY_DIR}/ship)
add_custom_target(ship)

# oxlan_ship(target destination [RESOURCES]): `target` ships in dist/<destination>. RESOURCES: a
# resource-only library, which has no code and so no debugging information to keep.
function(oxlan_ship target destination)
  set(name $<TARGET_FILE_NAME:${target}>)
  set(built $<TARGET_FILE:${target}>)
  if("RESOURCES" IN_LIST ARGN)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory ${OXLAN_SHIP_DIR}/${destination}
      COMMAND ${OXLAN_OBJCOPY} --strip-all ${built} ${OXLAN_SHIP_DIR}/${destination}/${name}
      VERBATIM)
  else()
    # The link names the debug file; a debugger looks for it beside the file it loaded or in
    # its debug folder, so the shipped file and the .debug file are put together to read a dump.
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory ${OXLAN_SHIP_DIR}/${destination}
      COMMAND ${OXLAN_OBJCOPY} --only-keep-debug ${built} ${built}.debug
      COMMAND ${OXLAN_OBJCOPY} --strip-all --add-gnu-debuglink=${built}.debug ${built}
              ${OXLAN_SHIP_DIR}/${destination}/${name}
      VERBATIM)
  endif()
  install(PROGRAMS ${OXLAN_SHIP_DIR}/${destination}/${name} DESTINATION ${destination})
  add_dependencies(ship ${target})
endfunction()
