# Checks the include directories a library compiles with: none of those in
# FORBIDDEN (directories joined by "|"), and every one of REQUIRED.
# Arguments (-D): NAME, the library; DIRS, its include directories joined by
# "|"; FORBIDDEN and REQUIRED alike.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" dirs "${DIRS}")
string(REPLACE "|" ";" forbidden "${FORBIDDEN}")
string(REPLACE "|" ";" required "${REQUIRED}")
set(failed FALSE)
foreach(dir ${forbidden})
  if(dir IN_LIST dirs)
    message(SEND_ERROR "${NAME} compiles with ${dir} on its include path")
    set(failed TRUE)
  endif()
endforeach()
foreach(dir ${required})
  if(NOT dir IN_LIST dirs)
    message(SEND_ERROR "${NAME} does not compile with ${dir} on its include path")
    set(failed TRUE)
  endif()
endforeach()
if(NOT failed)
  message(STATUS "${NAME}: include path as it should be")
endif()
