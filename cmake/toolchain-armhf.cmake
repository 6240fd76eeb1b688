# 32-bit ARM (hard float) with Debian's cross compiler and the armhf -dev packages beside the host's
# (multiarch); scripts/install-deps --cross armhf installs them. Programs built here run under
# qemu-user. time_t and off_t are 64 bits here too, so times past 2038 and large files behave as on
# the 64-bit targets.
set(GLIMMORA_CROSS_TRIPLE arm-linux-gnueabihf)
set(GLIMMORA_CROSS_QEMU qemu-arm)
set(GLIMMORA_CROSS_ARCH armhf)
set(CMAKE_C_FLAGS_INIT "-D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64")
set(CMAKE_CXX_FLAGS_INIT "-D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64")
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-common.cmake)
