# What the ARM toolchain files share; they set GLIMMORA_CROSS_TRIPLE, GLIMMORA_CROSS_QEMU and
# GLIMMORA_CROSS_ARCH (the Debian architecture) first.
# The target's libraries live in /usr/lib/<triple> (multiarch), so no sysroot is needed, and qemu
# finds the target's loader and libraries under / as well.
set(CMAKE_SYSTEM_NAME Linux)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR ${GLIMMORA_CROSS_TRIPLE})
set(CMAKE_C_COMPILER ${GLIMMORA_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${GLIMMORA_CROSS_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${GLIMMORA_CROSS_TRIPLE})
set(PKG_CONFIG_EXECUTABLE /usr/bin/${GLIMMORA_CROSS_TRIPLE}-pkg-config CACHE FILEPATH "pkg-config of the target")
find_program(GLIMMORA_CROSS_QEMU_PATH ${GLIMMORA_CROSS_QEMU} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${GLIMMORA_CROSS_QEMU_PATH})
# Libraries and headers of the target only; programs (javac, python3) are the host's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
