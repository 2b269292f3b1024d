# oxlan_embed_maker_key(target keyfile): builds the public key blob `keyfile` (setupcheck /MAKEKEY
# writes it) into `target`, whose entry (setup/winmain.cpp) then requires a signed manifest.
function(oxlan_embed_maker_key target keyfile)
  if(NOT EXISTS "${keyfile}")
    message(FATAL_ERROR "maker key ${keyfile} does not exist")
  endif()
  file(READ "${keyfile}" hex HEX)
  # PUBLICKEYBLOB, version 2, CALG_RSA_SIGN, "RSA1": a private key must never be built in.
  if(NOT hex MATCHES "^060200000024000052534131")
    message(FATAL_ERROR "${keyfile} is not the public key file of setupcheck /MAKEKEY")
  endif()
  string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_makerkey)
  file(WRITE ${dir}/makerkey.h.new
       "// The maker's public key, built in from ${keyfile}.\nstatic const unsigned char kMakerKey[] = {${bytes}};\n")
  file(COPY_FILE ${dir}/makerkey.h.new ${dir}/makerkey.h ONLY_IF_DIFFERENT)
  target_include_directories(${target} PRIVATE ${dir})
  target_compile_definitions(${target} PRIVATE OXLAN_MAKER_KEY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${keyfile}")
endfunction()
