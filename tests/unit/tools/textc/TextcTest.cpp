// Runs the text-table compiler on small tables written into the test's own data directory.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Texts = std::array<std::string, 3>;  // ja, en, zh as written in the file (escaped)

// A status of -1 means the compiler never started or did not exit by itself. Real exit codes are 0
// to 255, so no expected status can match it by accident.
struct RunResult {
    int status = -1;
    std::string output;
};

// Wraps an argument in single quotes for the shell that popen starts. A quote inside closes the
// string, adds an escaped quote and opens it again, so it's becomes 'it'\''s'.
std::string quoted(const std::string& arg) {
    std::string out = "'";
    for (char c : arg)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Each test edits rows_, writes them out as tables, runs the compiler as a separate process and
// checks its exit status, its messages or the generated source.
class TextcTest : public testing::Test {
  protected:
    // One test calls this again between its cases, so it must put back every row a case may have
    // changed, not just fill an empty map.
    void SetUp() override {
        const char* data = std::getenv("GLIMMORA_DATA_DIR");
        // Building a path from a null pointer is undefined, so the test stops here when the
        // variable is not set.
        ASSERT_NE(data, nullptr);
        dir_ = fs::path(data) / "text";
        fs::create_directories(dir_);
        out_ = fs::path(data) / "table.cpp";
        rules_ = TEXT_RULES_PATH;  // the rules the game's own table is checked against
        // Rows 0 to 554 each get a text that names its own language and row, so a text landing in
        // the wrong place shows up in a comparison.
        for (int row = 0; row < 555; ++row) {
            const std::string n = std::to_string(row);
            rows_[row] = {"ja " + n, "en " + n, "zh " + n};
        }
        // The rows the game fills in, each holding just what its caller replaces.
        rows_[160] = {"「%s」が現れた！", "\"%s\" appeared!", "「%s」出現了！"};
        rows_[249] = {"どんぐり◯%アップ", "Acquired acorns up by ◯% permanently", "橡實◯%"};
        // The English text has no ◯ although the other two do: what a row must hold is set per
        // language.
        rows_[250] = {"待ち時間◯%カット", "Cut wait time", "等待時間◯%"};
        rows_[275] = {"%s 獲得", "Got a %s", "獲得 %s"};
        rows_[351] = {"残り◯本", "◯", "剩餘◯"};
        rows_[374] = {"◯:△以降", "Can view again after ◯:△!", "◯:△後"};
        for (int row : {500, 515, 534, 548})
            rows_[row] = {"◯ ja", "◯ en", "◯ zh"};
        // Copies row 250, so it has to come after that row is filled in.
        rows_[549] = rows_[250];
    }

    // Replaces the whole file. The rows named must still be in rows_: the lookup would put an
    // erased row back with empty texts instead of leaving it out.
    void writeFile(const std::string& name, const std::vector<int>& which) {
        std::ofstream file(dir_ / name, std::ios::binary);
        file << "# fixture\n\n";
        for (int row : which)
            file << row << "\t" << rows_[row][0] << "\t" << rows_[row][1] << "\t" << rows_[row][2] << "\n";
    }
    // Goes through the map, so rows come out in ascending order and a row erased by a test is
    // simply absent from the file.
    void writeAll(const std::string& name = "texts.tsv") {
        std::vector<int> all;
        for (const auto& [row, texts] : rows_)
            all.push_back(row);
        writeFile(name, all);
    }
    // Writes the line exactly as given, for input that rows_ cannot express. Call it after
    // writeFile or writeAll, which would otherwise wipe the line out.
    void appendLine(const std::string& name, const std::string& line) {
        std::ofstream file(dir_ / name, std::ios::binary | std::ios::app);
        file << line << "\n";
    }

    // Runs the compiler through the shell and waits for it to end. The output of an earlier run is
    // not deleted first, so check the status before reading the table with generatedText.
    RunResult run(bool strict, const std::vector<std::string>& inputs = {}) {
        std::string command = quoted(TEXTC_PATH);
        if (strict) command += " --strict";
        // An empty rules_ leaves the option out, which makes the compiler look for rules by
        // itself.
        if (!rules_.empty()) command += " --rules " + quoted(rules_.string());
        command += " --out " + quoted(out_.string());
        // Without named inputs the folder itself is passed; otherwise the files go on the command
        // line in the caller's order.
        if (inputs.empty()) command += " " + quoted(dir_.string());
        for (const auto& input : inputs)
            command += " " + quoted((dir_ / input).string());
        // popen captures standard output only, so error messages have to be merged into it to be
        // checked.
        command += " 2>&1";
        RunResult result;
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) return result;
        std::array<char, 4096> buffer;
        std::size_t got;
        // Read to the end before pclose: closing the pipe early could stop a compiler that is
        // still writing and change its exit status.
        while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            result.output.append(buffer.data(), got);
        const int rc = pclose(pipe);
        // The exit code has a meaning only after a normal exit. A compiler killed by a signal is
        // reported as -1.
        result.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        return result;
    }

    // The text of (language, row) in the generated source, with its C escapes undone.
    std::string generatedText(int language, int row) {
        std::ifstream in(out_);
        std::string line;
        int block = -1;
        // The comment marks are part of the search text, so row 7 does not match the entry of row
        // 17.
        const std::string marker = "/* " + std::to_string(row) + " */ ";
        while (std::getline(in, line)) {
            // A line that is exactly this opens the next language. Counting starts at -1, so the
            // first block is 0 for Japanese, then 1 for English and 2 for Chinese. The test
            // depends on this layout of the generated source.
            if (line == "    {") ++block;
            const auto at = line.find(marker);
            if (block != language || at == std::string::npos) continue;
            return decodeLiteral(line.substr(at + marker.size()));
        }
        // Also reached when the file cannot be opened. The failure tells a row that is absent from
        // one whose text really is empty.
        ADD_FAILURE() << "row " << row << " not found in the generated table";
        return "";
    }

    // Starts behind the opening quote and stops at the first quote that is not escaped, so
    // whatever follows the literal on the line is ignored.
    static std::string decodeLiteral(const std::string& literal) {
        std::string out;
        for (std::size_t i = 1; i < literal.size() && literal[i] != '"'; ++i) {
            if (literal[i] != '\\') {
                out += literal[i];
                continue;
            }
            const char e = literal[++i];
            if (e >= '0' && e <= '7') {
                // Takes three octal digits at a time: \343 gives 227, the byte 0xE3. A shorter
                // escape would swallow the characters behind it.
                out += static_cast<char>(std::stoi(literal.substr(i, 3), nullptr, 8));
                i += 2;
            } else {
                // Apart from n and t, an escaped character stands for itself, which covers quotes,
                // backslashes and question marks.
                out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
            }
        }
        return out;
    }

    // The game's rules, without the lines that begin with `drop`.
    static std::string gameRules(const std::string& drop = "\x01") {
        std::ifstream in(TEXT_RULES_PATH);
        std::string line, out;
        // The match is anchored at the start of the line and is a plain prefix: "placeholders 16"
        // would drop the rules of rows 160 to 169 too. The default is a control character, so that
        // ordinary lines all stay.
        while (std::getline(in, line))
            if (line.rfind(drop, 0) != 0) out += line + "\n";
        return out;
    }
    // Puts the file beside the table folder, not in it, and points rules_ at it, so every later
    // run in the test uses it.
    void writeRules(const std::string& content) {
        rules_ = dir_.parent_path() / "rules.txt";
        std::ofstream file(rules_, std::ios::binary);
        file << content;
    }

    fs::path dir_, out_, rules_;
    std::map<int, Texts> rows_;
};

TEST_F(TextcTest, CompleteTableCompilesAndKeepsEveryByte) {
    rows_[0] = {"ヌーボ\\nとティビー", "a \"quoted\" \\\\ back\\tslash ?\?= end", "中文"};
    rows_[160][1] = "\"%s\" appeared! 100%% sure";  // the literal percent of a printf row
    writeAll();

    const RunResult result = run(true);
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(generatedText(0, 0), "ヌーボ\nとティビー");
    EXPECT_EQ(generatedText(1, 0), "a \"quoted\" \\ back\tslash ?\?= end");
    EXPECT_EQ(generatedText(2, 0), "中文");
    // The doubled percent stays doubled in the table, because printf reduces it to one only when
    // the row is filled in.
    EXPECT_EQ(generatedText(1, 160), "\"%s\" appeared! 100%% sure");
    EXPECT_EQ(generatedText(0, 374), "◯:△以降");
    EXPECT_EQ(generatedText(2, 554), "zh 554");
}

TEST_F(TextcTest, MissingRowFailsOnlyWhenStrict) {
    rows_.erase(42);
    writeAll();

    const RunResult strict = run(true);
    EXPECT_EQ(strict.status, 1);
    EXPECT_NE(strict.output.find("error: row 42: missing in every language"), std::string::npos)
        << strict.output;

    // While the content is being written, the table is still produced with the row empty.
    const RunResult lenient = run(false);
    EXPECT_EQ(lenient.status, 0);
    EXPECT_NE(lenient.output.find("warning: row 42: missing"), std::string::npos) << lenient.output;
    EXPECT_EQ(generatedText(1, 42), "");
    // The next row still has its own text, so the gap has not shifted the rows behind it.
    EXPECT_EQ(generatedText(1, 43), "en 43");
}

TEST_F(TextcTest, LineWithoutAllLanguagesNamesFileLineAndRow) {
    // Without this the short line would be a second row 7 and be a duplicate as well.
    rows_.erase(7);
    writeAll();
    appendLine("texts.tsv", "7\tja 7\ten 7");  // no Chinese field
    const int line = 2 + 554 + 1;              // comment, blank line, the other rows

    const RunResult result = run(true);
    EXPECT_EQ(result.status, 1);
    const std::string at = (dir_ / "texts.tsv").string() + ":" + std::to_string(line) + ": error: row 7: ";
    EXPECT_NE(result.output.find(at + "has 3 fields"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find(at + "Chinese text is missing"), std::string::npos) << result.output;
}

TEST_F(TextcTest, WrongPlaceholdersAreReported) {
    // Every case spoils one text of an otherwise good table. In row 351 the circle is a different
    // character that looks like ◯; in row 275 printf would take the single percent for the start
    // of a conversion.
    const struct {
        int row;
        int language;
        const char* text;
        const char* complaint;
    } cases[] = {
        {160, 1, "appeared!", "row 160: English text holds placeholders none, expected \"%s\""},
        {374, 0, "◯時以降", "row 374: Japanese text holds placeholders \"◯\", expected \"◯\", \"△\""},
        {10, 1, "friend %d", "row 10: English text holds placeholders \"%d\", expected none"},
        {250, 1, "Cut ◯% wait time", "row 250: English text holds placeholders \"◯\", expected none"},
        {351, 2, "剩餘○", "look-alike circle"},
        {200, 1, "100%% fresh", "row 200: English text holds \"%%\""},
        {275, 1, "Got a %s (50% more)", "row 275: English text is filled through printf"},
    };
    for (const auto& c : cases) {
        // Restores the rows, so the text spoiled by the previous case does not add its own error.
        SetUp();
        rows_[c.row][c.language] = c.text;
        writeAll();
        const RunResult result = run(true);
        EXPECT_EQ(result.status, 1) << c.text;
        EXPECT_NE(result.output.find(c.complaint), std::string::npos) << c.text << "\n" << result.output;
    }
}

TEST_F(TextcTest, DuplicateIndexNamesBothPlacesInFileNameOrder) {
    std::vector<int> first, second;
    for (int row = 0; row < 555; ++row)
        (row < 300 ? first : second).push_back(row);
    second.push_back(7);
    writeFile("a.tsv", first);
    writeFile("b.tsv", second);

    // Given in reverse order, the files are still read by name: b.tsv holds the duplicate.
    const RunResult result = run(true, {"b.tsv", "a.tsv"});
    EXPECT_EQ(result.status, 1);
    const std::string expected = (dir_ / "b.tsv").string() + ":" + std::to_string(2 + 255 + 1) +
                                 ": error: row 7: index given twice (first at " + (dir_ / "a.tsv").string() +
                                 ":10)";
    EXPECT_NE(result.output.find(expected), std::string::npos) << result.output;
}

TEST_F(TextcTest, BadIndicesAreReported) {
    writeAll();
    // The added lines have all four fields, leaving the index as the only thing wrong. 555 is a
    // number just past the last row, while -1 is refused as no index at all.
    appendLine("texts.tsv", "555\ta\tb\tc");
    appendLine("texts.tsv", "abc\ta\tb\tc");
    appendLine("texts.tsv", "-1\ta\tb\tc");
    const RunResult result = run(true);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find("row 555: index outside 0-554"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("\"abc\" is not a row index"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("\"-1\" is not a row index"), std::string::npos) << result.output;
}

TEST_F(TextcTest, OnlyTheKnownRowsMayBeEmpty) {
    rows_[280][1] = "";
    rows_[439][1] = "";
    rows_[437][0] = "";
    // This row otherwise carries ◯ in each language; left empty, it must not be reported for a
    // lacking placeholder.
    rows_[548] = {"", "", ""};
    writeAll();
    const RunResult allowed = run(true);
    EXPECT_EQ(allowed.status, 0) << allowed.output;

    rows_[281][1] = "";
    // Permission is given per language: row 280 may be empty in English but not in Japanese.
    rows_[280][0] = "";
    writeAll();
    const RunResult refused = run(true);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find("row 281: English text is empty"), std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find("row 280: Japanese text is empty"), std::string::npos) << refused.output;
}

TEST_F(TextcTest, MalformedTextIsReported) {
    rows_[20][1] = "bad \\q escape";
    // 0xC3 opens a two-byte sequence and needs a byte from 0x80 to 0xBF next; the bracket is 0x28.
    rows_[21][2] = "bad \xC3( bytes";
    writeAll();
    const RunResult result = run(true);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find("row 20: unknown escape \\q"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("row 21: Chinese text is not valid UTF-8"), std::string::npos)
        << result.output;
}

TEST_F(TextcTest, CrlfAndByteOrderMarkAreAccepted) {
    std::ofstream file(dir_ / "texts.tsv", std::ios::binary);
    file << "\xEF\xBB\xBF# table saved by a Windows editor\r\n\r\n";
    for (const auto& [row, t] : rows_)
        file << row << "\t" << t[0] << "\t" << t[1] << "\t" << t[2] << "\r\n";
    // The compiler reads the file in another process, so buffered text has to be on disk before it
    // starts.
    file.close();
    const RunResult result = run(true);
    EXPECT_EQ(result.status, 0) << result.output;
    // Chinese is the last field on the line, so a carriage return left in place would show up
    // here.
    EXPECT_EQ(generatedText(2, 3), "zh 3");
}

TEST_F(TextcTest, UnreadableInputFailsEvenWhenLenient) {
    writeAll();
    const RunResult result = run(false, {"texts.tsv", "absent.tsv"});
    // Input that cannot be read gives status 2, apart from the 1 for faulty content, and leaving
    // out --strict does not soften it.
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.output.find("cannot read"), std::string::npos) << result.output;
}

TEST_F(TextcTest, RulesFileDecidesWhatEachRowHolds) {
    // Rows the real rules leave alone become placeholder rows, and the other way round.
    writeRules(gameRules("placeholders 160") +
               "placeholders 10 - %d ◯△ printf  # a comment\n"
               "empty 11 ja zh\n");
    rows_[10] = {"ja 10", "%d friends, 100%% sure", "◯:△"};
    rows_[11] = {"", "en 11", ""};
    rows_[160] = {"ja 160", "en 160", "zh 160"};
    writeAll();
    const RunResult accepted = run(true);
    EXPECT_EQ(accepted.status, 0) << accepted.output;

    rows_[10][1] = "friends";
    rows_[11][1] = "";
    rows_[160][0] = "%s";
    writeAll();
    const RunResult refused = run(true);
    EXPECT_EQ(refused.status, 1);
    for (const char* complaint :
         {"row 10: English text holds placeholders none, expected \"%d\"", "row 11: English text is empty",
          "row 160: Japanese text holds placeholders \"%s\", expected none"})
        EXPECT_NE(refused.output.find(complaint), std::string::npos) << complaint << "\n" << refused.output;
}

TEST_F(TextcTest, MalformedRulesAreReportedWithTheirLine) {
    const struct {
        const char* line;
        const char* complaint;
    } cases[] = {
        {"placeholders 160 %s %s", "row 160: rules: expected \"placeholders ROW JA EN ZH [printf]\""},
        {"placeholders 160 %s %s %s sprintf",
         "row 160: rules: expected \"placeholders ROW JA EN ZH [printf]\""},
        {"placeholders 555 - - -", "rules: expected"},
        {"placeholders x - - -", "rules: expected"},
        {"placeholders 249 ◯ O ◯", "row 249: rules: \"O\" is not a run of"},
        {"placeholders 249 ◯ %x ◯", "row 249: rules: \"%x\" is not a run of"},
        {"empty 280 fr", "row 280: rules: \"fr\" is not a language"},
        {"empty 280", "row 280: rules: expected \"empty ROW LANGUAGE...\""},
        {"blank 280 en", "row 280: rules: unknown rule \"blank\""},
    };
    writeAll();
    for (const auto& c : cases) {
        writeRules(std::string("# fixture\n") + c.line + "\n" + gameRules());
        const RunResult result = run(true);
        EXPECT_EQ(result.status, 1) << c.line;
        const std::string at = rules_.string() + ":2: error: ";
        EXPECT_NE(result.output.find(at), std::string::npos) << c.line << "\n" << result.output;
        EXPECT_NE(result.output.find(c.complaint), std::string::npos) << c.line << "\n" << result.output;
    }

    // A row's rule given twice is a slip too, even when both lines agree.
    writeRules(gameRules() + "placeholders 249 ◯ ◯ ◯\nempty 280 en\n");
    const RunResult twice = run(true);
    EXPECT_EQ(twice.status, 1);
    EXPECT_NE(twice.output.find("row 249: rules: placeholders given twice"), std::string::npos)
        << twice.output;
    EXPECT_NE(twice.output.find("row 280: rules: empty texts given twice"), std::string::npos)
        << twice.output;
}

TEST_F(TextcTest, MissingRulesFileFailsEvenWhenLenient) {
    writeAll();
    rules_ = dir_ / "absent-rules.txt";
    EXPECT_EQ(run(false).status, 2);

    // Without --rules a directory brings its own rules.txt, and one without fails.
    rules_.clear();
    const RunResult none = run(false);
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.output.find("no rules file"), std::string::npos) << none.output;
    // Comes last because the check before it needs a folder without rules.
    fs::copy_file(TEXT_RULES_PATH, dir_ / "rules.txt");
    EXPECT_EQ(run(true).status, 0);
}

TEST_F(TextcTest, TheGamesOwnTableIsClean) {
    // The shipped folder, with the rules.txt that lives beside its tables.
    dir_ = fs::path(TEXT_RULES_PATH).parent_path();
    rules_.clear();
    const RunResult result = run(true);
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, "");
}

}  // namespace
