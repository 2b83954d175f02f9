# The design system's images: SVGs of our own drawing, compiled into brevilox_design as ":/images/<name>.svg",
# and the tray icon's renderings (tools/icon-render) as ":/images/tray/<name>-<pixels>.pgm".
# Uncompressed: see resources.cmake.
file(GLOB brevilox_image_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/images/*.svg
  ${PROJECT_SOURCE_DIR}/resources/images/tray/*.pgm)
qt_add_resources(brevilox_design "brevilox_images"
  PREFIX "/"
  BASE ${PROJECT_SOURCE_DIR}/resources
  FILES ${brevilox_image_files}
  OPTIONS --no-compress)
