#pragma once
// The daily-draw album: for each character of three kinds, which of the 20 wallpaper backgrounds
// it has been drawn with. Saved as "ud_mv_lot_album".
#include <utility>
#include <vector>

#include "engine/store/Store.h"

class MVLotAlbum {
  public:
    enum List { kStyles = 0, kFriends = 1, kEnemies = 2 };
    static constexpr int kListCount = 3;
    static constexpr int kBackgroundCount = 20;
    static constexpr int kListSizes[kListCount] = {5, 30, 55};

    struct State {
        std::vector<bool> flags = std::vector<bool>(kBackgroundCount, false);
    };

    MVLotAlbum();  // a new album: every flag false

    // The saved album; a new one when the key is absent or its value cannot be read.
    static MVLotAlbum load();
    void save() const;

    engine::Bytes toData() const;
    // False (and the album untouched) when `data` is not an album.
    bool fromData(const engine::Bytes& data);

    // Marks (entry, background) of `list` drawn; false when that place does not exist.
    bool setFlag(int list, int entry, int background);
    bool getFlag(int list, int entry, int background) const;
    // Flags set and flags possible (States × 20) over one list.
    std::pair<int, int> calcOpenCount(int list) const;

    std::vector<State> lists[kListCount];
};
