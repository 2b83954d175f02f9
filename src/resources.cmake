# The command catalogue and the localisation tables, compiled into the Qt resource system at ":/".
# (Images have their own resource list.) Stored uncompressed, like every resource of ours: the tables
# are read at start, and decompressing them kept 190 KiB of the zstd library's code resident for the
# life of the process, for 12 KiB of size saved.
set(brevilox_resource_files
  commands.json
  query_categories.json
  en.lproj/Localizable.strings
  de.lproj/Localizable.strings
  fr.lproj/Localizable.strings
)
list(TRANSFORM brevilox_resource_files PREPEND ${PROJECT_SOURCE_DIR}/resources/ OUTPUT_VARIABLE brevilox_resource_paths)
qt_add_resources(brevilox_core "brevilox_resources"
  PREFIX "/"
  BASE ${PROJECT_SOURCE_DIR}/resources
  FILES ${brevilox_resource_paths}
  OPTIONS --no-compress
)
