# add_all_subdirs(dir...): add every immediate child of each dir that holds a
# CMakeLists.txt, in sorted order, plus the dir itself when it has one.
function(add_all_subdirs)
  foreach(dir ${ARGN})
    set(abs ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    if(EXISTS ${abs}/CMakeLists.txt)
      add_subdirectory(${dir})
    else()
      file(GLOB children LIST_DIRECTORIES true RELATIVE ${abs} ${abs}/*)
      list(SORT children)
      foreach(child ${children})
        if(IS_DIRECTORY ${abs}/${child} AND EXISTS ${abs}/${child}/CMakeLists.txt)
          add_subdirectory(${dir}/${child})
        endif()
      endforeach()
    endif()
  endforeach()
endfunction()

# add_child_subdirs(): add every immediate child of the current source dir
# that holds a CMakeLists.txt, in sorted order.
function(add_child_subdirs)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
