#pragma once
// A field: its vegetables, bosses and music. Table rows hold no name; getMapData fills it.
#include <string>
#include <vector>

struct MVMapData {
    std::string name;
    std::vector<int> enemies;  // vegetable ids of the ordinary stages, drawn at random
    std::vector<int> friends;
    int boss = 0;     // stages 10, 20 and 30 of the field
    int bigBoss = 0;  // the field's last stage
    std::string bgm;  // file under "sound/bgm/"
};
