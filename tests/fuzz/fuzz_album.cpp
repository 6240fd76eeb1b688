// The daily-draw album as saved: whatever is read back writes and reads again to the same album.
#include "Classes/model/MVLotAlbum.h"
#include "tests/fuzz/FuzzSupport.h"

// Bytes that fromData refuses end the run early; an accepted album has to satisfy the count checks
// and then survive its own writer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glimmora::fuzz::setUp();
    MVLotAlbum album;
    if (!album.fromData(engine::Bytes(data, data + size))) return 0;
    int total = 0;
    for (int list = 0; list < MVLotAlbum::kListCount; ++list) {
        auto [open, possible] = album.calcOpenCount(list);
        if (open < 0 || open > possible) __builtin_trap();
        total += open;
        // Both results are dropped: the calls only have to return, the second one with -1 and the
        // count itself as indexes.
        album.getFlag(list, 0, 0);
        album.getFlag(list, -1, MVLotAlbum::kBackgroundCount);
    }
    MVLotAlbum again;
    if (!again.fromData(album.toData())) __builtin_trap();
    // The two albums are compared by their open counts summed over the lists, not flag by flag.
    int totalAgain = 0;
    for (int list = 0; list < MVLotAlbum::kListCount; ++list)
        totalAgain += again.calcOpenCount(list).first;
    if (totalAgain != total) __builtin_trap();
    return 0;
}
