#pragma once
// MessagePack forms of the saved flag lists: an array header, then one byte per flag (0xc3 true,
// 0xc2 false).
#include <string>
#include <vector>

#include "engine/store/Store.h"

class MVLotAlbum;

class MVMsgPackUtil {
  public:
    static engine::Bytes toData(const std::vector<bool>& flags);
    // The album: [ list, list, list ], each list [ State… ], each State [ [flag × 20] ].
    static engine::Bytes toData(const MVLotAlbum& album);
    // False (and `flags` untouched) when `data` is not a MessagePack array of booleans.
    static bool fromData(const engine::Bytes& data, std::vector<bool>& flags);

    // The flag list saved under `key`, at least `count` long; an absent or damaged value is replaced
    // by `count` false flags, which are stored.
    static std::vector<bool> loadFlags(const std::string& key, size_t count);
    static void saveFlags(const std::string& key, const std::vector<bool>& flags);
};
