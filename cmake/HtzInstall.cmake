# `cmake --install <build> --prefix DIR` makes DIR one portable program folder:
# the programs open their translations, style sheets and settings by bare name
# in their working directory, so everything lies side by side, and the
# launchers start the programs with DIR as working directory.
#
# Two components: "programs" (the programs with their translations and style
# sheets) is all that scripts/make-deb.sh takes for the package's program
# folder, which puts the icon, the udev rule and the launchers in the system's
# places itself; "folder" adds those to a portable folder.

install(TARGETS HTZ-710 flashtool htz-cli htz-sim RUNTIME DESTINATION . COMPONENT programs)

install(FILES
  ${HTZ_OUTPUT_DIR}/EN.qm
  ${HTZ_OUTPUT_DIR}/ZH.qm
  ${HTZ_OUTPUT_DIR}/widgets_zh_cn.qm
  ${PROJECT_SOURCE_DIR}/resources/qss/main.qss
  ${PROJECT_SOURCE_DIR}/resources/qss/widget.qss
  DESTINATION . COMPONENT programs)

install(FILES
  ${PROJECT_SOURCE_DIR}/resources/RQ518C/htz710.png
  ${PROJECT_SOURCE_DIR}/packaging/60-htz710.rules
  DESTINATION . COMPONENT folder)

# The launchers name the folder the programs really landed in, and config.ini
# is only laid down where the programs have not written one yet, so installing
# again over a folder in use keeps its settings.
install(CODE "
  set(HTZ_PACKAGING_DIR \"${PROJECT_SOURCE_DIR}/packaging\")
  include(\"${PROJECT_SOURCE_DIR}/packaging/install-folder.cmake\")
" COMPONENT folder)
