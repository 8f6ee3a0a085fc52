# How the shipped DLLs are built. A player loads a plug-in, frees it when idle and loads it
# again, many times in one process. Linked statically, the C++ runtime's exception support
# takes at every load what it never gives back: its emergency pool (an 18,944-byte heap
# block), the mutex guarding it, and with the posix thread model the threads library's
# records of the thread, a thread handle and a TLS index; after about 1,085 loads TlsAlloc
# fails and the process ends. Nothing of ours throws, so the DLLs are built without that
# support: no exceptions, no RTTI, no thread-safe static guards (everything runs on the
# player's one thread), and an operator new/delete over malloc/free in place of the
# library's throwing one. Then none of that machinery is linked at all.

set(POLAR_DELIVERABLE_CXX_OPTIONS -fno-exceptions -fno-rtti -fno-threadsafe-statics -fcheck-new)

# For the static libraries the DLLs link: their objects are built the same way.
function(polar_deliverable_objects target)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${POLAR_DELIVERABLE_CXX_OPTIONS}>)
endfunction()

# For each shipped DLL (and engines loaded the same way): the options above, our
# operator new/delete, and a place in the list the runtime check of the tests reads.
function(polar_deliverable target)
  polar_deliverable_objects(${target})
  target_sources(${target} PRIVATE "${CMAKE_SOURCE_DIR}/framework/runtime/BFNewDelete.cpp")
  set_property(GLOBAL APPEND PROPERTY POLAR_DELIVERABLES ${target})
endfunction()
