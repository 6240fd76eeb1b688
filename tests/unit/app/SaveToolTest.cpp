/*
 * Runs the real `glimmora save` command in a child process and checks its exit code, its two
 * output streams and the file it leaves behind. The tests of the fixture get a fresh folder,
 * handed to the child as its data directory, so the commands of one test build on the same
 * save.db. Some tests also open that file through engine::Store, to check stored types and values
 * apart from what the command prints. One test goes the other way: it writes the save in-process
 * and compares the command's dump with the scenario runner's. A store held open by the test has to
 * be flushed before a command can see its values.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/ScenarioRunner.h"
#include "engine/base/DataDir.h"
#include "engine/store/Store.h"
#include "tests/support/TestFolder.h"

namespace fs = std::filesystem;

namespace {

struct Result {
    int code = -1;
    std::string out, err;
};

// Reads until end of file or an error. End of file comes once no process holds the write end any
// more, so the caller must close its own copy first.
std::string drain(int fd) {
    std::string s;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        s.append(buffer, static_cast<size_t>(n));
    return s;
}

// Runs `glimmora save ARGS...` with the given data directory in its environment.
Result runSave(const std::string& dataDir, std::vector<std::string> args) {
    // The binary's path becomes argv[0] and "save" the first argument, in front of what the test
    // passed.
    args.insert(args.begin(), {GLIMMORA_BINARY, "save"});
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        // Set after the fork, so the directory reaches the command without changing the test
        // process's own environment.
        setenv("GLIMMORA_DATA_DIR", dataDir.c_str(), 1);
        // These pointers refer into the strings of args, which must stay unchanged until execv has
        // copied them; the list has to end with a null pointer.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached when execv fails. _exit skips the exit handlers and stream flushing of the
        // copied test process, and 127 cannot be confused with the 0 or 2 the tests expect.
        _exit(127);
    }
    // The parent's copies of the write ends have to go before draining, or read() would wait for
    // ever after the child has ended.
    close(out[1]);
    close(err[1]);
    Result r;
    // Outputs are small; read stdout fully, then stderr (both fit in the pipe buffers).
    r.out = drain(out[0]);
    r.err = drain(err[0]);
    close(out[0]);
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class SaveTool : public testing::Test {
  protected:
    void SetUp() override { dir_ = testsupport::freshTestFolder().string(); }
    Result save(std::vector<std::string> args) { return runSave(dir_, std::move(args)); }
    std::string dbPath() const { return dir_ + "/save.db"; }
    std::string dir_;
};

TEST_F(SaveTool, SetThenGetPrintsTheShortestValue) {
    Result set = save({"set", "ud_mv_coin_count", "double", "12.5"});
    ASSERT_EQ(set.code, 0) << set.err;
    Result get = save({"get", "ud_mv_coin_count"});
    EXPECT_EQ(get.code, 0) << get.err;
    EXPECT_EQ(get.out, "12.5\n");
}

TEST_F(SaveTool, EveryTypeSetsAndReadsBack) {
    // The printed text may differ from the input: "0" becomes false, 1e21 becomes 1e+21 and hex
    // digits become lower case. The gold value needs all its digits, because a shorter text would
    // read back as another double.
    struct Case {
        const char* key;
        const char* type;
        const char* value;
        const char* printed;
    } const cases[] = {
        {"ud_mv_training_mode", "bool", "true", "true"},
        {"ud_mv_lot_pairo_appear", "bool", "0", "false"},
        {"ud_mv_user_lv", "int", "-2147483648", "-2147483648"},
        {"ud_mv_bgm_volume", "float", "0.1", "0.1"},
        {"ud_mv_gold_count", "double", "0.30000000000000004", "0.30000000000000004"},
        {"ud_mv_reward_moviead", "double", "1e21", "1e+21"},
        {"ud_mv_user_party_lv", "string", "1,0,0,", "1,0,0,"},
        {"ud_mv_now_bgm_name", "string", "", ""},
        {"ud_mv_lot_album", "bytes-hex", "93C2c3", "93c2c3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Result set = save({"set", c.key, c.type, c.value});
        ASSERT_EQ(set.code, 0) << set.err;
        Result get = save({"get", c.key});
        EXPECT_EQ(get.code, 0);
        EXPECT_EQ(get.out, std::string(c.printed) + "\n");
    }
    // Reads the file without the command, so a value saved under the wrong type is noticed even if
    // it prints correctly.
    engine::Store store(dbPath());
    EXPECT_EQ(store.getFloat("ud_mv_bgm_volume"), 0.1f);
    EXPECT_EQ(store.getInt("ud_mv_user_lv"), -2147483648);
    EXPECT_EQ(store.typeOf("ud_mv_lot_album"), engine::StoreType::Bytes);
    EXPECT_EQ(store.getData("ud_mv_lot_album"), (engine::Bytes{0x93, 0xc2, 0xc3}));
}

TEST_F(SaveTool, MalformedValuesAreRefusedAndNothingIsWritten) {
    // The key starts with a valid 4, so a refused write that still changed its value or type would
    // show at the end.
    ASSERT_EQ(save({"set", "ud_mv_user_lv", "int", "4"}).code, 0);
    struct Case {
        const char* type;
        // Covers trailing text, an int beyond 32 bits, an empty number, a double that overflows, a
        // leading space, an odd number of hex digits and a type that does not exist.
        const char* value;
    } const bad[] = {
        {"int", "12abc"},     {"int", "99999999999"}, {"int", ""},         {"bool", "yes"},
        {"float", "1.0f"},    {"double", "nan"},      {"double", "1e999"}, {"double", " 12"},
        {"bytes-hex", "abc"}, {"bytes-hex", "zz"},    {"matrix", "1"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(std::string(c.type) + " " + c.value);
        Result r = save({"set", "ud_mv_user_lv", c.type, c.value});
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.out.empty());
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    engine::Store store(dbPath());
    EXPECT_EQ(store.keys(), std::vector<std::string>{"ud_mv_user_lv"});
    EXPECT_EQ(store.getInt("ud_mv_user_lv"), 4);
}

TEST_F(SaveTool, UnknownKeyIsAOneLineErrorWithCode2) {
    Result get = save({"get", "ud_mv_no_such_key"});
    EXPECT_EQ(get.code, 2);
    EXPECT_TRUE(get.out.empty());
    EXPECT_EQ(std::count(get.err.begin(), get.err.end(), '\n'), 1) << get.err;
    EXPECT_NE(get.err.find("ud_mv_no_such_key"), std::string::npos);
    EXPECT_EQ(save({"delete", "ud_mv_no_such_key"}).code, 2);
}

TEST_F(SaveTool, DumpShowsEveryKeyAndDecodesMessagePack) {
    ASSERT_EQ(save({"set", "ud_mv_coin_count", "double", "12.5"}).code, 0);
    ASSERT_EQ(save({"set", "ud_mv_user_lv", "int", "3"}).code, 0);
    // A list of three flags, as the picture book saves it.
    ASSERT_EQ(save({"set", "ud_mv_enemy_popup_show_list", "bytes-hex", "93c3c2c3"}).code, 0);
    // Not MessagePack: an array header promising more than there is.
    ASSERT_EQ(save({"set", "ud_mv_broken", "bytes-hex", "dd7fffffff"}).code, 0);

    Result text = save({"dump"});
    ASSERT_EQ(text.code, 0) << text.err;
    // Rows come sorted by key, not in the order they were set. A bytes value that decodes gets a
    // second msgpack row after its raw one; the broken value has its raw row alone.
    EXPECT_EQ(text.out,
              "ud_mv_broken\tbytes\tdd7fffffff\n"
              "ud_mv_coin_count\tdouble\t12.5\n"
              "ud_mv_enemy_popup_show_list\tbytes\t93c3c2c3\n"
              "ud_mv_enemy_popup_show_list\tmsgpack\t[true,false,true]\n"
              "ud_mv_user_lv\tint\t3\n");

    Result json = save({"dump", "--json"});
    ASSERT_EQ(json.code, 0) << json.err;
    auto doc = nlohmann::json::parse(json.out);
    EXPECT_EQ(doc["ud_mv_coin_count"]["type"], "double");
    EXPECT_EQ(doc["ud_mv_coin_count"]["value"], 12.5);
    EXPECT_EQ(doc["ud_mv_user_lv"]["value"], 3);
    EXPECT_EQ(doc["ud_mv_enemy_popup_show_list"]["value"], "93c3c2c3");
    EXPECT_EQ(doc["ud_mv_enemy_popup_show_list"]["msgpack"], nlohmann::json::parse("[true,false,true]"));
    EXPECT_FALSE(doc["ud_mv_broken"].contains("msgpack"));
}

TEST_F(SaveTool, PrintsSavedValuesAsTheRunnersDumpDoes) {
    // Must come before getInstance(), so the store opens in this test's folder, where the command
    // will look.
    engine::setDataDirectory(dir_);
    engine::Store& store = engine::Store::getInstance();
    store.setFloat("volume", 0.1f);
    // Infinity, which a JSON number cannot hold; the command and the runner's dump must put the
    // same thing in its place.
    store.setDouble("far", 1.0 / 0.0);
    store.setData("album",
                  {0x82, 0xa1, 0x61, 0x01, 0xa1, 0x62, 0x92, 0x01, 0xcb, 0x3f, 0xf8, 0, 0, 0, 0, 0, 0});
    store.setData("picture", {0xc4, 0x02, 0xab, 0xcd});  // a binary value
    engine::Bytes deep(100000, 0x91);
    deep.push_back(0x90);
    store.setData("deep", deep);
    ASSERT_TRUE(store.flush());
    const nlohmann::json dumped = glimmora::scenario::buildDump()["store"];
    // The runner's dump has been taken by now. The store is let go before the command opens the
    // same file, and the directory setting is undone for later tests.
    engine::Store::destroyInstance();
    engine::setDataDirectory("");

    Result r = save({"dump", "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    auto doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["volume"]["value"], dumped["volume"]);
    // The nearest double to the float 0.1f is 0.10000000149011612, so this passes only if the
    // float's short text was used.
    EXPECT_EQ(doc["volume"]["value"], 0.1);
    EXPECT_EQ(doc["far"]["value"], dumped["far"]);
    for (const char* key : {"album", "picture"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(doc[key]["msgpack"], dumped[key]);
    }
    EXPECT_EQ(dumped["picture"], nlohmann::json::parse(R"({"bin":"abcd"})"));
    // Too deep for either to walk: both give the bytes.
    EXPECT_FALSE(doc["deep"].contains("msgpack"));
    EXPECT_EQ(doc["deep"]["value"], dumped["deep"]);
}

TEST_F(SaveTool, DeleteAndResetChangeTheFile) {
    ASSERT_EQ(save({"set", "a", "int", "1"}).code, 0);
    ASSERT_EQ(save({"set", "b", "int", "2"}).code, 0);
    ASSERT_EQ(save({"set", "c", "int", "3"}).code, 0);
    EXPECT_EQ(save({"delete", "a"}).code, 0);
    EXPECT_EQ(save({"get", "a"}).code, 2);
    // Without --yes the command fails and keeps the data, which the read of b just after confirms.
    EXPECT_EQ(save({"reset"}).code, 2) << "reset needs --yes";
    EXPECT_EQ(save({"get", "b"}).out, "2\n");
    EXPECT_EQ(save({"reset", "--yes"}).code, 0);
    Result dump = save({"dump"});
    EXPECT_EQ(dump.code, 0);
    EXPECT_EQ(dump.out, "");
}

// The stream below is a temporary, closed at the end of its statement, so the garbage is on disk
// before the command starts.
TEST_F(SaveTool, GarbageSaveIsMovedAsideAndTheSaveToolStillRuns) {
    { std::ofstream(dbPath()) << "garbage, not sqlite"; }
    Result dump = save({"dump"});
    EXPECT_EQ(dump.code, 0);
    EXPECT_EQ(dump.out, "");
    EXPECT_NE(dump.err.find("moved aside"), std::string::npos) << dump.err;
    int moved = 0;
    for (const auto& e : fs::directory_iterator(dir_)) {
        // rfind with position 0 tests for a prefix; the comparison adds 1 for a match and 0
        // otherwise.
        moved += e.path().filename().string().rfind("save.db.corrupt-", 0) == 0;
    }
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(save({"set", "ud_mv_stage_num", "int", "41"}).code, 0);
    EXPECT_EQ(save({"get", "ud_mv_stage_num"}).out, "41\n");
}

TEST_F(SaveTool, DataOptionWinsOverTheEnvironment) {
    std::string other = dir_ + "/other";
    fs::create_directories(other);
    ASSERT_EQ(save({"--data", other, "set", "k", "string", "there"}).code, 0);
    EXPECT_TRUE(fs::exists(other + "/save.db"));
    EXPECT_EQ(save({"get", "k"}).code, 2) << "the environment's directory is untouched";
    // The option works after the subcommand as well as before it.
    EXPECT_EQ(save({"get", "k", "--data", other}).out, "there\n");
}

TEST_F(SaveTool, UsageErrorsExitWith2) {
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {}, {"frobnicate"}, {"get"}, {"set", "k", "int"}, {"dump", "extra"}, {"--data"}}) {
        Result r = save(args);
        EXPECT_EQ(r.code, 2);
    }
    // "--" ends the options, so the "--json" after it is stored as the value.
    EXPECT_EQ(save({"set", "k", "string", "--", "--json"}).code, 0);
    EXPECT_EQ(save({"get", "k"}).out, "--json\n");
}

}  // namespace
