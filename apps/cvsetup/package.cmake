# Keldane's package appended to CVSetup: the description from the repo, with
# the files it names (the programs stripped of their debug sections, so that
# the package stays small in every build type) beside a copy of it, packed by
# cvpack behind a copy of the bare CVSetup with a locator at the end.
set(cvsetup_dir ${CMAKE_BINARY_DIR}/apps/cvsetup)
set(cvsetup_stage ${cvsetup_dir}/package)
set(cvsetup_program ${cvsetup_dir}/CVSetup)
set(cvsetup_description ${PROJECT_SOURCE_DIR}/installer/packages/keldane.cvp)
set(cvsetup_icon ${CMAKE_BINARY_DIR}/icons/hicolor/256x256/apps/keldane.png)
set(cvsetup_licence ${PROJECT_SOURCE_DIR}/wizard/documents/vlmlicense.rtf)
if(CMAKE_OBJCOPY)
  set(cvsetup_objcopy ${CMAKE_OBJCOPY})
else()
  set(cvsetup_objcopy objcopy)
endif()

add_custom_command(
  OUTPUT ${cvsetup_program}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${cvsetup_stage}
  COMMAND ${cvsetup_objcopy} --strip-debug $<TARGET_FILE:keldane> ${cvsetup_stage}/keldane
  COMMAND ${cvsetup_objcopy} --strip-debug $<TARGET_FILE:cvui5> ${cvsetup_stage}/cvui5
  COMMAND ${CMAKE_COMMAND} -E copy ${cvsetup_icon} ${cvsetup_stage}/keldane.png
  COMMAND ${CMAKE_COMMAND} -E copy ${cvsetup_icon} ${cvsetup_stage}/cvui5.png
  COMMAND ${CMAKE_COMMAND} -E copy ${cvsetup_licence} ${cvsetup_stage}/vlmlicense.rtf
  COMMAND ${CMAKE_COMMAND} -E copy ${cvsetup_description} ${cvsetup_stage}/keldane.cvp
  COMMAND cvpack ${cvsetup_stage}/keldane.cvp ${cvsetup_program} $<TARGET_FILE:cvsetup>
  DEPENDS cvpack cvsetup keldane cvui5 hicolor_icons ${cvsetup_icon} ${cvsetup_description}
          ${cvsetup_licence}
  COMMENT "Appending Keldane's package to CVSetup")
add_custom_target(cvsetup_package ALL DEPENDS ${cvsetup_program})

# The installer's end-to-end tests read the package from a copy of it.
if(TARGET installer_tests)
  target_compile_definitions(installer_tests PRIVATE CVSETUP_PROGRAM="${cvsetup_program}")
  add_dependencies(installer_tests cvsetup_package)
endif()
