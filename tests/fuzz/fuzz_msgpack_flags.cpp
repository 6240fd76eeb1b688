// MessagePack flag lists (the picture book's saved flags): whatever is read back writes and reads
// again to the same flags.
#include "Classes/model/MVMsgPackUtil.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glimmora::fuzz::setUp();
    engine::Bytes bytes(data, data + size);
    std::vector<bool> flags;
    if (!MVMsgPackUtil::fromData(bytes, flags)) return 0;
    std::vector<bool> again;
    if (!MVMsgPackUtil::fromData(MVMsgPackUtil::toData(flags), again) || again != flags) __builtin_trap();
    return 0;
}
