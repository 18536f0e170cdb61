# `cmake --install <build> --prefix DIR` makes DIR one portable program folder:
# the programs open their translations, style sheets and settings by bare name
# in their working directory, so everything lies side by side, and the
# launchers start the programs with DIR as working directory.

install(TARGETS HTZ-710 flashtool htz-cli htz-sim RUNTIME DESTINATION .)

install(FILES
  ${HTZ_OUTPUT_DIR}/EN.qm
  ${HTZ_OUTPUT_DIR}/ZH.qm
  ${HTZ_OUTPUT_DIR}/widgets_zh_cn.qm
  ${PROJECT_SOURCE_DIR}/resources/qss/main.qss
  ${PROJECT_SOURCE_DIR}/resources/qss/widget.qss
  ${PROJECT_SOURCE_DIR}/resources/RQ518C/htz710.png
  ${PROJECT_SOURCE_DIR}/packaging/60-htz710.rules
  DESTINATION .)

# The launchers name the folder the programs really landed in, and config.ini
# is only laid down where the programs have not written one yet, so installing
# again over a folder in use keeps its settings.
install(CODE "
  set(HTZ_PACKAGING_DIR \"${PROJECT_SOURCE_DIR}/packaging\")
  include(\"${PROJECT_SOURCE_DIR}/packaging/install-folder.cmake\")
")
