// glimmora --asset-sheet PATH [FOLDER] [--deep] [--lang ja|en|zh] [--assets DIR]
// Writes a contact sheet PNG of one folder of the asset pack (default "map/enemy": every
// vegetable), each picture in a cell on a checkerboard with its file name and, where the file
// stands for a vegetable, friend, field or skill, that thing's name from the text table.
// --deep takes the pictures of the subfolders too; a folder holding only subfolders always does.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "Classes/boot/GameRuntime.h"
#include "Classes/shell/MVLang.h"
#include "Classes/shell/MVUtil.h"
#include "app/Commands.h"
#include "engine/assets/FontMap.h"

namespace fs = std::filesystem;

namespace {

// With its padding a cell takes 216 by 262 pixels. The checkerboard is painted in whole squares of
// 20, so this size has to stay a multiple of 20 or the squares spill over the picture area.
constexpr int kCell = 200;  // picture area of a cell
constexpr int kLabel = 46;  // two text lines under it
constexpr int kPad = 8;
constexpr int kTitle = 48;

// A folder fixed at build time wins. Otherwise the pack is looked for beside the executable's own
// folder, whatever the working directory: a program in /opt/g/bin gives /opt/g/assets/morvel. If
// the link cannot be read, the path is relative to the current directory instead.
std::string packRoot() {
#ifdef GLIMMORA_ASSET_DIR
    return std::string(GLIMMORA_ASSET_DIR) + "/morvel";
#else
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ((ec ? fs::path(".") : exe.parent_path()) / ".." / "assets" / "morvel")
        .lexically_normal()
        .string();
#endif
}

// The text-table name a picture stands for, judged by its path inside the pack.
std::string nameFor(const std::string& rel) {
    // The first pattern that matches decides. Its one group captures a two-digit number, which is
    // added to the kind's first row in the text table: "map/enemy/05.png" gives 169 + 5 = row 174.
    // The patterns are anchored at the start, so they need paths relative to the pack with forward
    // slashes.
    static const struct {
        const char* pattern;
        int firstRow;
    } kinds[] = {
        {R"(^(?:map/)?enemy/(\d\d)(?:/|\.png))", 169},
        {R"(^chara/(?:thumb|detail)/(\d\d)[_.])", 0},
        {R"(^chara/(?:attack|walk)/(?:cheer/)?(\d\d)_)", 0},
        {R"(^bg/(\d\d)/)", 224},
        {R"(^(?:common/map|lot/wallpaper|ui/stage)/(\d\d)\.png)", 224},
        {R"(^skill/(\d\d)/)", 345},
    };
    for (const auto& k : kinds) {
        std::smatch m;
        if (std::regex_search(rel, m, std::regex(k.pattern))) {
            int id = std::atoi(m[1].str().c_str());
            // Numbers of this kind repeat every 20, so 03 and 23 both read row 227.
            if (k.firstRow == 224) id %= 20;
            std::string text = MVLang::lang(k.firstRow + id);
            // The label is drawn as a single line, so a line break inside a name becomes a space.
            std::replace(text.begin(), text.end(), '\n', ' ');
            return text;
        }
    }
    return "";
}

void fill(SDL_Surface* s, int x, int y, int w, int h, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Rect rect{x, y, w, h};
    SDL_FillRect(s, &rect, SDL_MapRGBA(s->format, r, g, b, 255));
}

// Draws one line centred on cx. A line wider than maxWidth keeps its left part and loses its end,
// so it cannot run into the neighbouring cell. Without a font nothing is drawn, which lets the
// sheet be made even when no font opens.
void text(SDL_Surface* sheet, TTF_Font* font, const std::string& line, int cx, int y, int maxWidth,
          SDL_Color color) {
    if (!font || line.empty()) return;
    SDL_Surface* t = TTF_RenderUTF8_Blended(font, line.c_str(), color);
    if (!t) return;
    SDL_Rect src{0, 0, std::min(t->w, maxWidth), t->h};
    SDL_Rect dst{cx - src.w / 2, y, src.w, src.h};
    SDL_BlitSurface(t, &src, sheet, &dst);
    SDL_FreeSurface(t);
}

// Returns null when no font face is found or it cannot be opened; text() accepts that. The caller
// closes the font.
TTF_Font* openFont(const std::string& file, int size) {
    glimmora::registerGameIdentity();  // what stands in for the game's fonts here
    engine::FontFace face = engine::FontMap::getInstance().resolve(file);
    if (!face.isValid()) return nullptr;
    return TTF_OpenFontIndex(face.path.c_str(), size, face.faceIndex);
}

// Exit code 2 marks a wrong command line, apart from the 1 that a failed run returns.
int usage() {
    std::fprintf(stderr,
                 "usage: glimmora --asset-sheet PATH [FOLDER] [--deep] [--lang ja|en|zh] [--assets DIR]\n");
    return 2;
}

}  // namespace

int runAssetSheet(int argc, char** argv) {
    std::vector<std::string> positional;
    std::string lang = "en", root = packRoot();
    bool deep = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--asset-sheet") continue;
        if (a == "--deep") {
            deep = true;
            continue;
        }
        // An option that comes last, without its value, fails this test and is reported as unknown
        // below.
        if ((a == "--lang" || a == "--assets") && i + 1 < argc) {
            (a == "--lang" ? lang : root) = argv[++i];
        } else if (a.rfind("--", 0) == 0) {
            std::fprintf(stderr, "glimmora: unknown option %s\n", a.c_str());
            return usage();
        } else {
            positional.push_back(a);
        }
    }
    if (positional.empty() || positional.size() > 2) return usage();
    const std::string out = positional[0];
    std::string folder = positional.size() > 1 ? positional[1] : "map/enemy";
    // "map/enemy/" and "map/enemy" name the same folder. A lone "/" becomes empty, which stands
    // for the pack's root.
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    if (lang != "ja" && lang != "en" && lang != "zh") return usage();
    MVUtil::setLang(lang == "ja"   ? eMVLanguageJapanese
                    : lang == "zh" ? eMVLanguageChinese
                                   : eMVLanguageEnglish);

    // The pictures of the folder; when it holds only subfolders (e.g. "enemy"), their pictures.
    std::error_code ec;
    // Joining an absolute path would drop the root altogether, which is why such a folder is
    // refused below before anything is read from it.
    fs::path dir = fs::path(root) / folder;
    // Only folders inside the pack: no way out of it through ".." or an absolute path.
    if (folder.find("..") != std::string::npos || fs::path(folder).is_absolute() ||
        !fs::is_directory(dir, ec)) {
        std::fprintf(stderr, "glimmora: %s is not a folder of the pack in %s\n", folder.c_str(),
                     root.c_str());
        return 1;
    }
    std::vector<std::string> files;
    // Stores paths relative to the pack root, with forward slashes, as nameFor expects them. The
    // extension test is case-sensitive. A folder that cannot be opened adds nothing, because the
    // error goes into ec instead of being thrown.
    auto collect = [&](bool recursive) {
        auto add = [&](const fs::directory_entry& e) {
            std::string ext = e.path().extension().string();
            if (e.is_regular_file() && (ext == ".png" || ext == ".jpg"))
                files.push_back(fs::relative(e.path(), root, ec).generic_string());
        };
        if (recursive)
            for (const auto& e : fs::recursive_directory_iterator(dir, ec))
                add(e);
        else
            for (const auto& e : fs::directory_iterator(dir, ec))
                add(e);
    };
    collect(deep);
    if (files.empty() && !deep) collect(true);
    if (files.empty()) {
        std::fprintf(stderr, "glimmora: no pictures in %s\n", dir.string().c_str());
        return 1;
    }
    // Directory iteration has no fixed order; sorting gives the same sheet on every run.
    std::sort(files.begin(), files.end());

    if (TTF_Init() != 0)
        std::fprintf(stderr, "glimmora: fonts unavailable (%s); labels are left out\n", TTF_GetError());
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    // Sheets in English use the Japanese label fonts as well; only Chinese has its own.
    const eMVLanguage sheetLang = lang == "zh" ? eMVLanguageChinese : eMVLanguageJapanese;
    const MVUtil::LabelFont smallFont = MVUtil::fontForLang(sheetLang, 15.f);
    const MVUtil::LabelFont bigFont = MVUtil::fontForLang(sheetLang, 26.f);
    // Adding a half before the cast rounds to the nearest whole size instead of cutting off the
    // fraction.
    TTF_Font* small = openFont(smallFont.file, static_cast<int>(smallFont.size + 0.5f));
    TTF_Font* big = openFont(bigFont.file, static_cast<int>(bigFont.size + 0.5f));

    const int count = static_cast<int>(files.size());
    // There is at least one file here, so columns is never zero. 19 files make 8 columns and (19 +
    // 7) / 8 = 3 rows; 3 files make a sheet only 3 columns wide.
    const int columns = std::min(count, 8), rows = (count + columns - 1) / columns;
    const int cellW = kCell + kPad * 2, cellH = kCell + kLabel + kPad * 2;
    SDL_Surface* sheet =
        SDL_CreateRGBSurfaceWithFormat(0, columns * cellW, kTitle + rows * cellH, 32, SDL_PIXELFORMAT_RGBA32);
    if (!sheet) {
        std::fprintf(stderr, "glimmora: cannot make the sheet: %s\n", SDL_GetError());
        return 1;
    }
    fill(sheet, 0, 0, sheet->w, sheet->h, 250, 244, 232);
    fill(sheet, 0, 0, sheet->w, kTitle, 168, 112, 60);
    text(sheet, big, folder + "  (" + std::to_string(count) + ")", sheet->w / 2, 8, sheet->w - 20,
         {255, 255, 255, 255});

    int unreadable = 0;
    for (int i = 0; i < count; ++i) {
        // The top left corner of the picture area. In a sheet of 8 columns, file 10 is in column
        // 2, row 1: x = 2 * 216 + 8 = 440 and y = 48 + 262 + 8 = 318.
        int x = (i % columns) * cellW + kPad, y = kTitle + (i / columns) * cellH + kPad;
        for (int cy = 0; cy < kCell; cy += 20)  // a checkerboard shows what is transparent
            for (int cx = 0; cx < kCell; cx += 20) {
                Uint8 v = ((cx + cy) / 20) % 2 ? 214 : 236;
                fill(sheet, x + cx, y + cy, 20, 20, v, v, v);
            }
        SDL_Surface* pic = IMG_Load((fs::path(root) / files[i]).string().c_str());
        std::string size;
        if (pic) {
            size = std::to_string(pic->w) + "x" + std::to_string(pic->h);
            // Pictures are shrunk to fit but never enlarged: 400x100 is drawn as 200x50, while
            // 20x20 keeps its size in the middle of the cell.
            double scale = std::min(1.0, std::min(double(kCell) / pic->w, double(kCell) / pic->h));
            // A very thin picture would round down to nothing: 1000x2 scales to a height of 0.4,
            // which is raised to 1.
            int w = std::max(1, int(pic->w * scale)), h = std::max(1, int(pic->h * scale));
            SDL_Rect dst{x + (kCell - w) / 2, y + (kCell - h) / 2, w, h};
            SDL_SetSurfaceBlendMode(pic, SDL_BLENDMODE_BLEND);
            SDL_BlitScaled(pic, nullptr, sheet, &dst);
            SDL_FreeSurface(pic);
        } else {
            // A broken picture does not stop the run. Its cell turns red, the rest of the sheet is
            // still made, and the exit code becomes 1.
            ++unreadable;
            fill(sheet, x, y, kCell, kCell, 230, 80, 70);
            size = "unreadable";
        }
        std::string name = fs::path(files[i]).filename().string();
        std::string label = nameFor(files[i]);
        text(sheet, small, name + "  " + size, x + kCell / 2, y + kCell + 3, cellW - 4, {63, 28, 26, 255});
        text(sheet, small, label, x + kCell / 2, y + kCell + 23, cellW - 4, {168, 80, 40, 255});
    }
    bool saved = IMG_SavePNG(sheet, out.c_str()) == 0;
    if (!saved) std::fprintf(stderr, "glimmora: cannot write %s: %s\n", out.c_str(), IMG_GetError());
    SDL_FreeSurface(sheet);
    // Fonts have to be closed before TTF_Quit, which is skipped when the library never started.
    if (small) TTF_CloseFont(small);
    if (big) TTF_CloseFont(big);
    if (TTF_WasInit()) TTF_Quit();
    if (!saved) return 1;
    std::printf("glimmora: %d pictures of %s in %s%s\n", count, folder.c_str(), out.c_str(),
                unreadable ? " (some unreadable)" : "");
    return unreadable ? 1 : 0;
}
