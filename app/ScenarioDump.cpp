/*
 * Builds a JSON snapshot of the running game. buildDump goes through the kSections table, calls
 * each builder and files its result under the section's name. The builders read the game's
 * singletons at the moment of the call, so the dump describes the present state. The harvest
 * section also needs things that leave no trace in that state, such as how many walks began;
 * HarvestRecord collects those from events, starting at static initialization. DumpExtras carries
 * what the caller alone knows, and runtimeSection is the builder that reads it.
 */
#include "app/ScenarioDump.h"

#include <cxxabi.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVPopupData.h"
#include "Classes/scene/MVGameScene.h"
#include "Classes/scene/MVSceneDump.h"
#include "Classes/scene/MVTutorialManager.h"
#include "Classes/shell/Glimmora.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/ss/Player.h"
#include "Classes/ui/MVShowGold.h"
#include "app/ModelJson.h"
#include "app/SavedValueJson.h"
#include "engine/assets/FileUtils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/ProcessReset.h"
#include "engine/director/Application.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/store/Store.h"
#include "engine/time/Clock.h"
#include "engine/ui/Button.h"
#include "engine/ui/MessageBox.h"

using nlohmann::json;

namespace glimmora::scenario {

// __cxa_demangle returns a malloc'd buffer, or null on failure, so it is copied and then released
// with free, which accepts null. On failure the mangled name is returned, so the result is still
// usable.
std::string demangledClass(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string result = (status == 0 && name != nullptr) ? name : type.name();
    std::free(name);
    return result;
}

// Strips the resource folder so that dumps do not depend on where the assets are installed. Search
// paths are tried in their order, before the root: with root /res/ and search path hd/,
// /res/hd/a.png becomes a.png, while /res/b.png becomes b.png. A path outside these folders comes
// back whole.
std::string assetPathInDump(const std::string& fullPath) {
    const auto& files = engine::FileUtils::getInstance();
    const std::string& root = files.getDefaultResourceRootPath();
    // The strict size comparison means a path equal to the folder does not match, so stripping
    // cannot leave an empty text.
    auto startsWith = [&](const std::string& folder) {
        return !folder.empty() && fullPath.size() > folder.size() &&
               fullPath.compare(0, folder.size(), folder) == 0;
    };
    for (const std::string& dir : files.getSearchPaths()) {
        // An absolute search path stands by itself; a relative one is appended to the root without
        // adding a slash.
        const std::string folder = !dir.empty() && dir[0] == '/' ? dir : root + dir;
        if (startsWith(folder)) return fullPath.substr(folder.size());
    }
    if (startsWith(root)) return fullPath.substr(root.size());
    return fullPath;
}

// Keeps type and value together per key, unlike the dump's two separate store sections. A key for
// which the store reports no type is left out.
json storeContents(const engine::Store& store) {
    json values = json::object();
    for (const std::string& key : store.keys())
        if (auto type = store.typeOf(key))
            values[key] = {{"type", engine::storeTypeName(*type)},
                           {"value", savedValueJson(store, key, *type)}};
    return values;
}

namespace {

// The node itself counts, so a scene with two childless children gives 3.
int64_t countNodes(const engine::Node* node) {
    int64_t n = 1;
    for (const engine::Node* child : node->getChildren())
        n += countNodes(child);
    return n;
}

}  // namespace

int64_t runningSceneNodeCount() {
    engine::Scene* running = engine::Director::getInstance().getRunningScene();
    return running ? countNodes(running) : 0;
}

// Gives -1 when the figure cannot be had, which keeps a failure apart from a real size. With
// 4096-byte pages, 2560 resident pages give 10240 KiB.
int64_t residentKiB() {
    // statm: total program size, then resident pages.
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    if (!(statm >> size >> resident)) return -1;
    const long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<int64_t>(resident) * page / 1024 : -1;
}

namespace {

// JSON has no NaN or infinity: such a number is shown as null, as the text of the dump would.
void nonFiniteToNull(json& v) {
    if (v.is_number_float() && !std::isfinite(v.get<double>())) {
        v = nullptr;
    } else if (v.is_structured()) {
        for (json& child : v)
            nonFiniteToNull(child);
    }
}

json managerSection(const DumpExtras&) {
    MVGameManager* m = MVGameManager::getInstance();
    // The conversion comes from the field list in ModelJson.h, so a field added to the manager
    // shows up here once it is named there.
    json j = *m;
    j["isNowPause"] = m->isNowPause();
    nonFiniteToNull(j);
    return j;
}

json storeSection(const DumpExtras&) {
    engine::Store& store = engine::Store::getInstance();
    json values = json::object();
    for (const std::string& key : store.keys())
        if (auto type = store.typeOf(key)) values[key] = savedValueJson(store, key, *type);
    return values;
}

// Needed beside the values because JSON loses the distinction: an Int 12 and a Float 12.0 both
// appear as 12 in the store section.
json storeTypesSection(const DumpExtras&) {
    engine::Store& store = engine::Store::getInstance();
    json types = json::object();
    for (const std::string& key : store.keys())
        if (auto type = store.typeOf(key)) types[key] = engine::storeTypeName(*type);
    return types;
}

// Follows the order of the director's stack, so the first entry is the scene in which
// runtimeSection looks for the harvest layer.
json scenesSection(const DumpExtras&) {
    json scenes = json::array();
    for (const auto& held : engine::Director::getInstance().getSceneStack()) {
        const engine::Scene* scene = held.get();  // typeid of a plain pointer: no call inside it
        scenes.push_back({{"class", demangledClass(typeid(*scene))}, {"name", scene->getName()}});
    }
    return scenes;
}

// Writes the common fields, then extras by what the node is. The casts are separate tests, not a
// chain, so subclasses match too and a node of several kinds gets the fields of each. A reader
// must expect keys such as "texture" to be absent.
json nodeTree(const engine::Node* node) {
    json j = {
        {"class", demangledClass(typeid(*node))},
        {"name", node->getName()},
        {"tag", node->getTag()},
        {"x", node->getPositionX()},
        {"y", node->getPositionY()},
        {"z", node->getLocalZOrder()},
        {"visible", node->isVisible()},
        {"opacity", node->getOpacity()},
    };
    if (auto* label = dynamic_cast<const engine::Label*>(node)) j["text"] = label->getString();
    if (auto* button = dynamic_cast<const engine::Button*>(node)) j["title"] = button->getTitleText();
    if (auto* sprite = dynamic_cast<const engine::Sprite*>(node)) {
        if (engine::Texture2D* texture = sprite->getTexture())
            j["texture"] = assetPathInDump(texture->getPath());
    }
    if (auto* player = dynamic_cast<const ss::Player*>(node)) {
        // With no pack the text is empty instead of a lone "/".
        j["animation"] = player->getCurrentPackName().empty()
                             ? std::string()
                             : player->getCurrentPackName() + "/" + player->getCurrentAnimationName();
        j["playing"] = player->isPlaying();
    }
    json children = json::array();
    for (const engine::Node* child : node->getChildren())
        children.push_back(nodeTree(child));
    j["children"] = std::move(children);
    return j;
}

json sceneSection(const DumpExtras&) {
    engine::Scene* running = engine::Director::getInstance().getRunningScene();
    return running ? nodeTree(running) : json(nullptr);
}

const char* languageName(eMVLanguage lang) {
    switch (lang) {
        case eMVLanguageJapanese:
            return "ja";
        case eMVLanguageEnglish:
            return "en";
        case eMVLanguageChinese:
            return "zh";
    }
    return "?";
}

json runtimeSection(const DumpExtras& extras) {
    auto& director = engine::Director::getInstance();
    json tutorial = json::array();
    // Lists the indexes of the flags already read: with flags 0 and 2 read the result is [0,2].
    for (int k = 0; k < MVTutorialManager::kFlagCount; ++k)
        if (MVTutorialManager::getInstance()->isRead(k)) tutorial.push_back(k);

    json boxes = json::array();
    for (const auto& box : engine::MessageBox::getShown())
        boxes.push_back({{"title", box.title}, {"message", box.message}});

    // Read once, so "clock" and "date" describe the same instant.
    const int64_t now = engine::Clock::now();
    // Looks at the front of the stack, not the running scene, so the harvest scene is found while
    // another one is on top. The empty test must come first, since front() on an empty container
    // is undefined; the cast gives null for a scene of another class.
    auto* harvest = director.getSceneStack().empty()
                        ? nullptr
                        : dynamic_cast<MVGameScene*>(director.getSceneStack().front().get());
    return {
        {"frames", director.getTotalFrames()},
        {"gameTime", director.getTotalTime()},
        {"clock", now},
        {"date", engine::Clock::formatLocal(now, "%Y-%m-%dT%H:%M:%S")},
        {"background", engine::Application::getInstance().isInBackground()},
        {"lang", languageName(MVUtil::getLang())},
        {"gameHeight", Glimmora::game_height},
        {"adHeight", Glimmora::ad_height},
        {"contentScaleFactor", director.getContentScaleFactor()},
        {"mapResourcesLoaded", harvest && harvest->layer ? harvest->layer->mapResourcesLoaded : false},
        {"tutorialRead", tutorial},
        {"tutorialType", MVTutorialManager::getInstance()->type},
        {"tutorialPage", MVTutorialManager::getInstance()->page},
        {"messageBoxes", boxes},
        {"adRequests", extras.adRequests},
        {"adSettingsListeners",
         engine::EventDispatcher::getInstance().listenerCount(MVEvent::kLoadAdSettings)},
        {"hostResult", extras.lastHostResult},
        // What the mixer plays at now, whatever the save says.
        {"musicVolume", engine::AudioEngine::getInstance().getBackgroundMusicVolume()},
        {"effectsVolume", engine::AudioEngine::getInstance().getEffectsVolume()},
        {"nodeCount", runningSceneNodeCount()},
        {"rssKiB", residentKiB()},
        {"restartCheck", extras.restartCheck},
    };
}

// What the harvest layer told of itself since the process began (or was last reset, as a new one
// would): the popups asked of it (the last 32), its walks, the friends' pulls and the golden seeds
// it showed. Kept for any dump of the process, the runner's and a test's alike.
struct HarvestRecord {
    json popupRequests = json::array();
    int walksStarted = 0;
    int friendPulls = 0;
    int goldShown = 0;
    double lastGoldAmount = 0.0;
    bool lastGoldDirect = false;

    // The listeners capture `this`, so the record must keep its address for as long as they are
    // registered. Calling this twice without dropping the earlier listeners would count each event
    // twice.
    void listen() {
        auto& events = engine::EventDispatcher::getInstance();
        events.addCustomEventListener(MVEvent::kHarvestPopupTaken, [this](engine::EventCustom* event) {
            const auto* request = static_cast<const MVPopupData*>(event->getUserData());
            // At the 33rd request the oldest entry goes, so the list stays at 32. The fields are
            // copied into JSON and the event's pointer is not kept.
            if (popupRequests.size() == kPopupRecordLimit) popupRequests.erase(popupRequests.begin());
            popupRequests.push_back({{"type", request->type},
                                     {"value", request->value},
                                     {"text", request->text},
                                     {"shown", false}});
        });
        events.addCustomEventListener(MVEvent::kHarvestPopupShown, [this](engine::EventCustom*) {
            // The event is not matched to a request: it marks the newest one, which holds as long
            // as a popup's shown event arrives before the next request is taken.
            if (!popupRequests.empty()) popupRequests.back()["shown"] = true;
        });
        events.addCustomEventListener(MVEvent::kHarvestWalkStarted,
                                      [this](engine::EventCustom*) { ++walksStarted; });
        events.addCustomEventListener(MVEvent::kHarvestFriendsPulled,
                                      [this](engine::EventCustom*) { ++friendPulls; });
        events.addCustomEventListener(MVEvent::kHarvestGoldShown, [this](engine::EventCustom* event) {
            const auto* gold = static_cast<const ShowGold*>(event->getUserData());
            // The count runs on, while amount and direct are overwritten and describe the latest
            // showing.
            ++goldShown;
            lastGoldAmount = gold->amount;
            lastGoldDirect = gold->direct;
        });
    }

    static constexpr size_t kPopupRecordLimit = 32;
};

// A function-local static is built on first use, so it is ready even when called during static
// initialization, and its address stays the same.
HarvestRecord& harvestRecord() {
    static HarvestRecord record;
    return record;
}

// A process reset drops every listener and what was recorded; the record listens again at once.
[[maybe_unused]] const bool kHarvestRecordListening = [] {
    // Runs while the program's globals are initialized, so events sent later from main on are
    // counted without a dump having been asked for.
    harvestRecord().listen();
    engine::registerProcessReset("scenario::HarvestRecord", 1000, [] {
        // Assignment clears the contents but keeps the object in place, so references to it stay
        // valid. The old listeners must be gone by now, or listen() would double them.
        harvestRecord() = HarvestRecord{};
        harvestRecord().listen();
    });
    return true;
}();

json harvestSection(const DumpExtras&) {
    json harvest = MVSceneDump::describeHarvest();
    // Null is passed on untouched: assigning a member to a null json would turn it into an object
    // and hide that there is no harvest to describe.
    if (harvest.is_null()) return harvest;
    const HarvestRecord& record = harvestRecord();
    harvest["popupRequests"] = record.popupRequests;
    harvest["walksStarted"] = record.walksStarted;
    harvest["friendPulls"] = record.friendPulls;
    // This section does not go through nonFiniteToNull, so the amount is checked here.
    harvest["showGold"] = {
        {"count", record.goldShown},
        {"lastAmount", std::isfinite(record.lastGoldAmount) ? json(record.lastGoldAmount) : json(nullptr)},
        {"lastDirect", record.lastGoldDirect}};
    return harvest;
}

// A name and a plain function pointer, which lets the table be constexpr. A new section needs a
// builder with this signature and a row in the table.
struct DumpSection {
    const char* name;
    json (*build)(const DumpExtras& extras);
};

// The dump, section by section (each a member of the top object).
constexpr DumpSection kSections[] = {
    {"manager", managerSection}, {"store", storeSection}, {"storeTypes", storeTypesSection},
    {"scenes", scenesSection},   {"scene", sceneSection}, {"runtime", runtimeSection},
    {"harvest", harvestSection},
};

}  // namespace

json buildDump(const DumpExtras& extras) {
    json dump = json::object();
    // Table order is the order of the calls, not of the output: nlohmann::json sorts object
    // members by name. Section names must differ, since a repeated one would replace the earlier
    // result.
    for (const DumpSection& section : kSections)
        dump[section.name] = section.build(extras);
    return dump;
}

}  // namespace glimmora::scenario
