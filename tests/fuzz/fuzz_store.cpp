// The save store opening any bytes as save.db and save.db-wal. The first four bytes (little endian)
// say how many of the rest are the database; what follows is the write-ahead log.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/store/Store.h"
#include "tests/fuzz/FuzzSupport.h"

namespace fs = std::filesystem;

namespace {

// Truncates whatever is there, and a size of 0 still leaves an empty file behind.
void writeFile(const fs::path& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glimmora::fuzz::setUp();
    fs::path dir = fs::path(glimmora::fuzz::dataDir()) / "store";
    std::error_code ec;
    // Each input starts from an empty folder; otherwise a save.db-wal left by the previous input
    // could be read together with this one's database.
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    uint32_t dbSize = 0;
    // An input under four bytes has no length prefix: dbSize stays 0, so save.db is empty and the
    // bytes, if any, become the log.
    if (size >= 4) {
        std::memcpy(&dbSize, data, 4);
        data += 4;
        size -= 4;
    }
    // Keeps the split inside the input. Ten bytes whose prefix says 100 leave 6 after the prefix,
    // so all 6 go to the database and no log is written; a prefix of 2 gives 2 bytes to the
    // database and 4 to the log.
    if (dbSize > size) dbSize = static_cast<uint32_t>(size);
    writeFile(dir / "save.db", data, dbSize);
    if (size > dbSize) writeFile(dir / "save.db-wal", data + dbSize, size - dbSize);

    {
        // The inner scope destroys this store before the same path is opened again below.
        engine::Store store((dir / "save.db").string());
        // Gathers something from each value read and is written back below, so the reads have a
        // use.
        size_t n = 0;
        for (const std::string& key : store.keys()) {
            switch (*store.typeOf(key)) {
                case engine::StoreType::Bool:
                    n += store.getBool(key);
                    break;
                case engine::StoreType::Int:
                    n += static_cast<size_t>(store.getInt(key));
                    break;
                case engine::StoreType::Float:
                case engine::StoreType::Double:
                    n += store.getDouble(key) > 0.0 || store.getFloat(key) > 0.f;
                    break;
                case engine::StoreType::String:
                    n += store.getString(key).size();
                    break;
                case engine::StoreType::Bytes:
                    n += store.getData(key).size();
                    break;
            }
        }
        store.setInt("ud_mv_stage_num", static_cast<int>(n));
        store.flush();
        // Removes the first key other than the one just written, then leaves the loop at once, so
        // the iteration does not go on after the store has changed.
        for (const std::string& key : store.keys()) {
            if (key == "ud_mv_stage_num") continue;
            store.remove(key);
            break;
        }
        store.flush();
    }
    // Whatever the file held, it now reopens with the value just written.
    engine::Store again((dir / "save.db").string());
    // A store that reports itself as not persistent is exempt, since nothing is then promised
    // about the key being on disk.
    if (again.isPersistent() && !again.has("ud_mv_stage_num")) __builtin_trap();
    return 0;
}
