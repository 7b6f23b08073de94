# Copies SRC/*.json into DST, leaving files that are already identical untouched.
file(GLOB _tables ${SRC}/*.json)
foreach(_table IN LISTS _tables)
  get_filename_component(_name ${_table} NAME)
  file(COPY_FILE ${_table} ${DST}/${_name} ONLY_IF_DIFFERENT)
endforeach()
