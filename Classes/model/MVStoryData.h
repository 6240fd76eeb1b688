#pragma once
// A story page: picture "story/%02d/%02d.png" of (chapter, picture) and a text row, −1 for none.
struct MVStoryData {
    int chapter = 0;
    int picture = 0;
    int text = -1;
};
