# 64-bit ARM with Debian's cross compiler and the arm64 -dev packages beside the host's (multiarch);
# scripts/install-deps --cross arm64 installs them. Programs built here run under qemu-user.
set(GLIMMORA_CROSS_TRIPLE aarch64-linux-gnu)
set(GLIMMORA_CROSS_QEMU qemu-aarch64)
set(GLIMMORA_CROSS_ARCH arm64)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-common.cmake)
