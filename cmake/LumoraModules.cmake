# The modules an installation registers in the machine's settings, as the product's installer would.
# Each shipped module calls lumora_register_module (an add-in plugin: lumora_addin_plugin); once every
# folder is read, lumora_write_registration writes them into the build tree's settings and makes
# `cmake --install` write them into the installation's.

set(LUMORA_WEBSITE_UPDATE "http://www.tessaly.example/lumora/update" CACHE STRING
    "Address of the update web page written as WebsiteUpdate")
set(LUMORA_LIVEUPDATE_URL "http://update.tessaly.example/lumora" CACHE STRING
    "Base address of the firmware update service written as LiveUpdateURL")

# SUBKEY names the module's entry under "Modules"; TYPE is 1 for a driver, 2 for an add-in.
function(lumora_register_module subkey type class)
  set_property(GLOBAL APPEND PROPERTY LUMORA_MODULES --module ${subkey} ${type} ${class})
endfunction()

# An add-in plugin: built into the build tree's add-in folder, installed into the installation's, and
# registered under its class name.
function(lumora_addin_plugin target class)
  set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/addins)
  install(TARGETS ${target} LIBRARY DESTINATION lib/lumora/addins)
  lumora_register_module(${target} 2 ${class})
endfunction()

function(lumora_write_registration)
  get_property(modules GLOBAL PROPERTY LUMORA_MODULES)
  set(values
    --value - WebsiteUpdate "${LUMORA_WEBSITE_UPDATE}"
    --value "AddIns\\FirmwareUpdate" LiveUpdateURL "${LUMORA_LIVEUPDATE_URL}")
  # The build tree is an installation of its own: programs in bin/ read the machine's settings from
  # etc/lumora beside it, so the programs run from the build tree find their modules.
  set(stamp ${CMAKE_BINARY_DIR}/etc/lumora/registered.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/etc/lumora
    COMMAND ${CMAKE_COMMAND} -E env LUMORA_SETTINGS_DIR=${CMAKE_BINARY_DIR}/etc/lumora
            $<TARGET_FILE:lumora-register> ${modules} ${values}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS lumora-register
    COMMENT "Registering the modules in the build tree's settings"
    VERBATIM)
  add_custom_target(lumora_registration ALL DEPENDS ${stamp})

  set(arguments "")
  foreach(argument IN LISTS modules values)
    string(APPEND arguments " [==[${argument}]==]")
  endforeach()
  install(CODE "
    set(folder \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/etc/lumora\")
    message(STATUS \"Registering the modules in \${folder}\")
    file(MAKE_DIRECTORY \"\${folder}\")
    execute_process(COMMAND \"${CMAKE_COMMAND}\" -E env \"LUMORA_SETTINGS_DIR=\${folder}\"
                    \"$<TARGET_FILE:lumora-register>\" ${arguments} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR \"Registering the modules failed (\${result})\")
    endif()")
endfunction()

# An add-in's plugin module: SOURCE (its plugin class) with the metadata JSON_IN configured beside it,
# over the add-in's static library LIBRARY; built, installed and registered as lumora_addin_plugin does.
function(lumora_addin_module target class source json_in library)
  get_filename_component(json ${json_in} NAME_WLE)
  configure_file(${json_in} ${CMAKE_CURRENT_BINARY_DIR}/plugin/${json} @ONLY)
  add_library(${target} MODULE ${source})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/plugin)
  target_link_libraries(${target} PRIVATE ${library})
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    # Installed in lib/lumora/addins; the shared libraries it links lie in lib.
    INSTALL_RPATH "$ORIGIN/../..")
  lumora_warnings(${target})
  lumora_addin_plugin(${target} ${class})
endfunction()
