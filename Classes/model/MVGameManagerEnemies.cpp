// Vegetables met so far, vegetable and field records.
#include <algorithm>

#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVGameTemplates.h"
#include "Classes/model/MVSaveFormat.h"
#include "Classes/shell/MVLang.h"
#include "Classes/shell/MVSaveKeys.h"
#include "engine/base/Log.h"
#include "engine/store/Store.h"

namespace {

// First text ids of three runs, indexed by vegetable or field: vegetable 3 has its name at 172 and
// its description at 293, field 2 its name at 226.
constexpr int kTextEnemyName = 169;
constexpr int kTextEnemyDescription = 290;
constexpr int kTextMapName = 224;

}  // namespace

void MVGameManager::initEnemyData() {
    openedEnemies =
        MVSaveFormat::splitIntegers(engine::Store::getInstance().getString(MVSaveKey::kEnemyOpenList, ""));
}

bool MVGameManager::isEnemyNew(int id) const {
    return std::find(openedEnemies.begin(), openedEnemies.end(), id) == openedEnemies.end();
}

void MVGameManager::openEnemy(int id) {
    // Keeps an id from being added twice and spares a store write when a known vegetable is met
    // again.
    if (!isEnemyNew(id)) return;
    openedEnemies.push_back(id);
    auto& store = engine::Store::getInstance();
    store.setString(MVSaveKey::kEnemyOpenList, MVSaveFormat::joinIntegers(openedEnemies));
    store.flush();
}

// Only the table's size is used, as the bound for valid ids. An id outside it gives a default
// record without a warning.
MVEnemyData MVGameManager::getEnemyData(int id) const {
    MVEnemyData data;
    if (id < 0 || static_cast<size_t>(id) >= enemyTempletes.size()) return data;
    data.id = id;
    data.name = MVLang::lang(kTextEnemyName + id);
    data.description = MVLang::lang(kTextEnemyDescription + id);
    return data;
}

std::vector<MVEnemyData> MVGameManager::getEnemyList(bool all) const {
    std::vector<MVEnemyData> list;
    if (all) {
        for (size_t id = 0; id < enemyTempletes.size(); ++id)
            list.push_back(getEnemyData(static_cast<int>(id)));
    } else {
        // These come in the order they were first met, not by id. A saved id outside the table
        // still takes a place in the list, as a default record.
        for (int id : openedEnemies)
            list.push_back(getEnemyData(id));
    }
    return list;
}

MVMapData MVGameManager::getMapData(int field) const {
    if (field < 0 || static_cast<size_t>(field) >= mapTemplates.size()) {
        engine::logWarn("MVGameManager::getMapData: no field %d; answering an empty field", field);
        return MVMapData();
    }
    // A copy, so the name filled in below doesn't change the shared table.
    MVMapData data = mapTemplates[static_cast<size_t>(field)];
    data.name = MVLang::lang(kTextMapName + field);
    return data;
}

std::vector<MVMapData> MVGameManager::getMapList() const {
    // Copies the rows as the table holds them, without the name lookup that getMapData() does.
    return mapTemplates;
}

bool MVGameManager::isBossEnemy(int id) const {
    // Compares the id with the `bigBoss` of the fields and with no other column.
    return std::any_of(mapTemplates.begin(), mapTemplates.end(),
                       [id](const MVMapData& field) { return field.bigBoss == id; });
}
