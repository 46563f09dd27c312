# Fails when an object of the core has a dynamic initialiser: the compiler puts the address of
# each translation unit's initialisation function into that object's .init_array section, so
# a core that computes nothing at load has no such section in any of its objects (the
# toolchain's own entries live in its start files, which are not among them).
# Usage: cmake -DREADELF=... -DOBJECTS="a.o;b.o" -P no_dynamic_init.cmake
set(offenders)
foreach(object ${OBJECTS})
  execute_process(COMMAND ${READELF} -S -W ${object} OUTPUT_VARIABLE sections RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot read the sections of ${object}")
  endif()
  if(sections MATCHES "\\.init_array" OR sections MATCHES "\\.ctors")
    list(APPEND offenders ${object})
  endif()
endforeach()
if(offenders)
  string(REPLACE ";" "\n  " shown "${offenders}")
  message(FATAL_ERROR "dynamic initialisation in the core:\n  ${shown}")
endif()
