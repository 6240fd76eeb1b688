#pragma once
// The persistent key-value store: one SQLite database (WAL) in the data directory. Reads come from
// memory; `set*` changes memory and marks the key dirty; `flush` commits every dirty key in one
// transaction.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

using Bytes = std::vector<uint8_t>;

enum class StoreType { Bool, Int, Float, Double, String, Bytes };

class Store {
  public:
    // The process-wide store, opened on first use at dataDirectory()/"save.db".
    static Store& getInstance();
    // Closes the process-wide store (without flushing); the next getInstance() opens it again.
    // Lets tests and the scenario runner simulate a restart on the same data directory.
    static void destroyInstance();

    explicit Store(const std::string& path);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    bool getBool(std::string_view key, bool defaultValue = false) const;
    int getInt(std::string_view key, int defaultValue = 0) const;
    float getFloat(std::string_view key, float defaultValue = 0.f) const;
    double getDouble(std::string_view key, double defaultValue = 0.0) const;
    std::string getString(const std::string& key, const std::string& defaultValue = "") const;
    Bytes getData(const std::string& key) const;  // empty when absent

    void setBool(std::string_view key, bool value);
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setDouble(std::string_view key, double value);
    void setString(const std::string& key, const std::string& value);
    void setData(const std::string& key, const Bytes& value);

    bool has(std::string_view key) const;
    std::optional<StoreType> typeOf(const std::string& key) const;
    std::vector<std::string> keys() const;  // sorted
    void remove(const std::string& key);    // takes effect in the file at the next flush
    void removeAll();                       // likewise

    // Commits every dirty key in one transaction. False (with a log line) when the write fails;
    // the values stay in memory and stay dirty. A key whose value SQLite refuses on its own stays
    // dirty too, while the others are written; the flush then returns false.
    bool flush();

    // Moves the write-ahead log into the file and empties it (the game does so when it goes to the
    // background; closing does it too): the log's room goes back to the disk. False when it could
    // not be done now.
    bool checkpoint();

    // True while an existing file has not been read yet (the game runs on defaults meanwhile).
    bool isFileUnread() const;
    // Called once when such a file has just been read, before anything is written to it. While the
    // listener runs the store holds the file's values alone (a key the file lacks reads as absent),
    // and the session* getters give what this session had set; what the listener sets is what gets
    // written, so the owner of a value can add the session's gains to the file's. A key it leaves
    // alone keeps the rule of docs/save-store.md. One listener per owner name; an empty function
    // removes it. A flush called from the listener writes nothing and returns false.
    void setFileReadListener(const std::string& owner, std::function<void()> listener);
    int sessionInt(std::string_view key, int defaultValue = 0) const;
    double sessionDouble(std::string_view key, double defaultValue = 0.0) const;
    std::string sessionString(const std::string& key, const std::string& defaultValue = "") const;

    const std::string& path() const { return path_; }
    // False while the file cannot be opened (values then live in memory; each flush retries).
    bool isPersistent() const;
    // How long a flush waits for another connection's write lock before it fails (default 1 s).
    void setBusyTimeout(int milliseconds);

  private:
    struct Impl;
    Impl* impl_;
    std::string path_;
};

const char* storeTypeName(StoreType type);

}  // namespace engine
