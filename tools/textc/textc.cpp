// textc — compiles the game's text table (content/text/*.tsv) into a C++ source file.
//
// Source format (UTF-8, one file or several; files are read in file-name order):
//   - A line starting with '#' is a comment; a blank line is ignored.
//   - Every other line is one row:  INDEX <TAB> JA <TAB> EN <TAB> ZH   (exactly four fields).
//   - Inside a text, "\n" is a line break, "\t" a tab and "\\" a backslash; nothing else is
//     escaped. An empty field is an empty text.
//   - Each index 0–554 appears exactly once across all files.
//
// Checks, every problem reported with file, line and row:
//   - a row missing in a language (index absent, or a line without its four fields);
//   - an empty text, except where the rules file allows one;
//   - an index that is not a number, outside 0–554, or given twice;
//   - placeholders ("%s", "%d", the marks "◯" and "△") other than the row needs; what each row
//     needs, and which texts may be empty, comes from the rules file (content/text/rules.txt);
//     every row it does not list holds none. "%%" is the literal percent of rows filled through printf and
//     belongs nowhere else; an escape other than \n, \t, \\; text that is not valid UTF-8.
//
// Usage: textc [--strict] [--rules FILE] --out FILE.cpp INPUT...
// An INPUT directory stands for its *.tsv files, and its rules.txt is the rules file unless --rules
// names one. A malformed rules line is a problem like any other.
// Every problem is printed. Without --strict the table is still written (an absent text becomes
// an empty string) and the exit status is 0; with --strict any problem fails with status 1.
// Unreadable input or unwritable output fails with status 2 in either mode.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRowCount = 555;
constexpr int kLanguageCount = 3;
constexpr std::array<const char*, kLanguageCount> kLanguageNames = {"Japanese", "English", "Chinese"};
enum Language { JA = 0, EN = 1, ZH = 2 };

constexpr const char* kCircle = "\u25EF";    // ◯, replaced by a number or word
constexpr const char* kTriangle = "\u25B3";  // △, the minute in row 374

struct Placeholders {
    int s = 0;         // "%s"
    int d = 0;         // "%d"
    int circle = 0;    // "◯"
    int triangle = 0;  // "△"
    bool operator==(const Placeholders&) const = default;
};

// What a row must hold, from the rules file (content/text/rules.txt): the placeholders per language,
// whether it is filled through printf, and which of its texts may be empty.
struct RowRule {
    bool listed = false;  // has a "placeholders" line
    std::array<Placeholders, kLanguageCount> need{};
    bool printf = false;
    std::array<bool, kLanguageCount> mayBeEmpty{};
};

struct Location {
    std::string file;
    int line = 0;
};

struct Row {
    std::array<std::optional<std::string>, kLanguageCount> text;  // nullopt: absent
    Location where;
};

class Reporter {
  public:
    explicit Reporter(bool strict) : strict_(strict) {}

    void problem(const Location& at, int row, const std::string& message) {
        std::ostringstream line;
        line << at.file << ":" << at.line << ": " << label() << ": ";
        if (row >= 0) line << "row " << row << ": ";
        line << message;
        emit(line.str());
    }
    void problem(int row, const std::string& message) {
        std::ostringstream line;
        line << "textc: " << label() << ": ";
        if (row >= 0) line << "row " << row << ": ";
        line << message;
        emit(line.str());
    }
    int count() const { return count_; }

  private:
    const char* label() const { return strict_ ? "error" : "warning"; }
    void emit(const std::string& line) {
        std::cerr << line << "\n";
        ++count_;
    }
    bool strict_;
    int count_ = 0;
};

bool validUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        unsigned int codepoint = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            codepoint = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            codepoint = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            codepoint = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= s.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            codepoint = (codepoint << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not text.
        static constexpr unsigned int kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (codepoint < kMinimum[extra] || codepoint > 0x10FFFF ||
            (codepoint >= 0xD800 && codepoint <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// Undoes the field escapes; an unknown escape is kept as written and reported.
std::string unescape(const std::string& field, const Location& at, int row, Reporter& report) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            out += field[i];
            continue;
        }
        const char next = i + 1 < field.size() ? field[i + 1] : '\0';
        if (next == 'n' || next == 't' || next == '\\') {
            out += next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
            ++i;
        } else {
            report.problem(at, row,
                           next == '\0'
                               ? std::string("a lone backslash ends a text (write \\\\ for a backslash)")
                               : std::string("unknown escape \\") + next +
                                     " (only \\n, \\t and \\\\ are escapes; kept as written)");
            out += '\\';
        }
    }
    return out;
}

struct Scan {
    Placeholders found;
    int doublePercent = 0;  // "%%"
    int strayPercent = 0;   // '%' followed by anything else
};

Scan scanPlaceholders(const std::string& text) {
    Scan scan;
    const std::string circle = kCircle, triangle = kTriangle;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '%') {
            const char next = i + 1 < text.size() ? text[i + 1] : '\0';
            if (next == 's') {
                ++scan.found.s;
            } else if (next == 'd') {
                ++scan.found.d;
            } else if (next == '%') {
                ++scan.doublePercent;
            } else {
                ++scan.strayPercent;
                i += 1;
                continue;
            }
            i += 2;
        } else if (text.compare(i, circle.size(), circle) == 0) {
            ++scan.found.circle;
            i += circle.size();
        } else if (text.compare(i, triangle.size(), triangle) == 0) {
            ++scan.found.triangle;
            i += triangle.size();
        } else {
            ++i;
        }
    }
    return scan;
}

std::string describe(const Placeholders& p) {
    std::string out;
    auto add = [&out](int n, const char* name) {
        if (n == 0) return;
        if (!out.empty()) out += ", ";
        out += std::string("\"") + name + "\"";
        if (n > 1) out += " x" + std::to_string(n);
    };
    add(p.s, "%s");
    add(p.d, "%d");
    add(p.circle, kCircle);
    add(p.triangle, kTriangle);
    return out.empty() ? "none" : out;
}

void checkText(const std::string& text, int row, int language, const std::vector<RowRule>& rules,
               const Location& at, Reporter& report) {
    const std::string lang = kLanguageNames[language];
    const RowRule& rule = rules[row];
    if (!validUtf8(text)) report.problem(at, row, lang + " text is not valid UTF-8");
    if (text.empty()) {
        if (!rule.mayBeEmpty[language]) report.problem(at, row, lang + " text is empty");
        return;
    }
    const Placeholders need = rule.need[language];
    const Scan scan = scanPlaceholders(text);
    if (!(scan.found == need)) {
        std::string message =
            lang + " text holds placeholders " + describe(scan.found) + ", expected " + describe(need);
        // Look-alike circles are the usual slip.
        if (need.circle > scan.found.circle &&
            (text.find("\u25CB") != std::string::npos || text.find("\u3007") != std::string::npos))
            message += " (it has a look-alike circle; the mark is U+25EF \u25EF)";
        report.problem(at, row, message);
    }
    if (rule.printf && scan.strayPercent > 0)
        report.problem(at, row, lang + " text is filled through printf: write a literal percent as \"%%\"");
    if (!rule.printf && scan.doublePercent > 0)
        report.problem(at, row, lang + " text holds \"%%\", which would be shown doubled (write \"%\")");
}

// Blank-separated words of a rules line, without its "#" comment.
std::vector<std::string> words(std::string line) {
    const auto hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

std::optional<int> parseIndex(const std::string& field);

std::optional<int> languageNamed(const std::string& word) {
    static constexpr std::array<const char*, kLanguageCount> kCodes = {"ja", "en", "zh"};
    for (int language = 0; language < kLanguageCount; ++language)
        if (word == kCodes[language]) return language;
    return std::nullopt;
}

// Reads the rules file; every malformed line is a problem (the rules decide what the table is
// checked against, so a slip there must not pass silently). False when it cannot be read.
bool readRules(const fs::path& path, std::vector<RowRule>& rules, Reporter& report) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "textc: error: cannot read rules " << path.string() << "\n";
        return false;
    }
    Location at{path.string(), 0};
    std::vector<bool> emptyListed(kRowCount, false);
    std::string line;
    while (std::getline(in, line)) {
        ++at.line;
        if (at.line == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto w = words(line);
        if (w.empty()) continue;
        const auto row = w.size() >= 2 ? parseIndex(w[1]) : std::nullopt;
        if (!row || *row >= kRowCount) {
            report.problem(
                at, -1,
                "rules: expected \"placeholders ROW JA EN ZH [printf]\" or \"empty ROW LANGUAGE...\" "
                "with ROW in 0-" +
                    std::to_string(kRowCount - 1));
            continue;
        }
        RowRule& rule = rules[*row];
        if (w[0] == "placeholders") {
            if (w.size() != 2 + kLanguageCount && !(w.size() == 3 + kLanguageCount && w.back() == "printf")) {
                report.problem(at, *row, "rules: expected \"placeholders ROW JA EN ZH [printf]\"");
                continue;
            }
            if (rule.listed) {
                report.problem(at, *row, "rules: placeholders given twice; this line is ignored");
                continue;
            }
            RowRule parsed = rule;
            bool ok = true;
            for (int language = 0; language < kLanguageCount; ++language) {
                const std::string& marks = w[2 + language];
                if (marks == "-") continue;
                const Scan scan = scanPlaceholders(marks);
                // Only marks, nothing else: each one is the length of its kind.
                const std::size_t length = 2 * (scan.found.s + scan.found.d) +
                                           std::string(kCircle).size() * scan.found.circle +
                                           std::string(kTriangle).size() * scan.found.triangle;
                if (length != marks.size() || scan.doublePercent > 0) {
                    report.problem(at, *row,
                                   "rules: \"" + marks + "\" is not a run of %s, %d, " + kCircle + ", " +
                                       kTriangle + " or \"-\"");
                    ok = false;
                }
                parsed.need[language] = scan.found;
            }
            if (!ok) continue;
            parsed.listed = true;
            parsed.printf = w.size() == 3 + kLanguageCount;
            rule = parsed;
        } else if (w[0] == "empty") {
            if (w.size() < 3 || emptyListed[*row]) {
                report.problem(at, *row,
                               w.size() < 3 ? "rules: expected \"empty ROW LANGUAGE...\""
                                            : "rules: empty texts given twice; this line is ignored");
                continue;
            }
            emptyListed[*row] = true;
            for (std::size_t i = 2; i < w.size(); ++i) {
                const auto language = languageNamed(w[i]);
                if (language)
                    rule.mayBeEmpty[*language] = true;
                else
                    report.problem(at, *row, "rules: \"" + w[i] + "\" is not a language (ja, en, zh)");
            }
        } else {
            report.problem(at, *row, "rules: unknown rule \"" + w[0] + "\" (placeholders, empty)");
        }
    }
    return true;
}

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    while (true) {
        const auto tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return fields;
}

std::optional<int> parseIndex(const std::string& field) {
    if (field.empty() || field.size() > 6) return std::nullopt;
    int value = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Reads one file into `rows`; false when it cannot be read at all.
bool readFile(const fs::path& path, std::vector<Row>& rows, const std::vector<RowRule>& rules,
              Reporter& report) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "textc: error: cannot read " << path.string() << "\n";
        return false;
    }
    std::string line;
    Location at{path.string(), 0};
    while (std::getline(in, line)) {
        ++at.line;
        if (at.line == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);  // byte-order mark
        if (!line.empty() && line.back() == '\r') line.pop_back();                 // CRLF files
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        if (line[0] == '#') continue;

        auto fields = splitTabs(line);
        const auto first = fields[0].find_first_not_of(' ');
        fields[0] = first == std::string::npos
                        ? ""
                        : fields[0].substr(first, fields[0].find_last_not_of(' ') - first + 1);
        const auto index = parseIndex(fields[0]);
        if (!index) {
            report.problem(at, -1,
                           "\"" + fields[0] + "\" is not a row index (expected INDEX<TAB>JA<TAB>EN<TAB>ZH)");
            continue;
        }
        const int row = *index;
        if (row >= kRowCount) {
            report.problem(at, row, "index outside 0-" + std::to_string(kRowCount - 1));
            continue;
        }
        if (fields.size() != 1 + kLanguageCount) {
            report.problem(at, row,
                           "has " + std::to_string(fields.size()) +
                               " fields, expected 4 (INDEX, JA, EN, ZH)" +
                               (fields.size() > 4 ? "; a tab inside a text must be written \\t" : ""));
        }
        Row& target = rows[row];
        if (!target.where.file.empty()) {
            report.problem(at, row,
                           "index given twice (first at " + target.where.file + ":" +
                               std::to_string(target.where.line) + "); this line is ignored");
            continue;
        }
        target.where = at;
        for (int language = 0; language < kLanguageCount; ++language) {
            const std::size_t field = 1 + language;
            if (field >= fields.size()) {
                report.problem(at, row, std::string(kLanguageNames[language]) + " text is missing");
                continue;
            }
            target.text[language] = unescape(fields[field], at, row, report);
            checkText(*target.text[language], row, language, rules, at, report);
        }
    }
    return true;
}

// Missing indices, grouped into ranges so an unwritten file does not print hundreds of lines.
void reportMissingRows(const std::vector<Row>& rows, Reporter& report) {
    int first = -1;
    auto flush = [&](int last) {
        if (first < 0) return;
        if (first == last)
            report.problem(first, "missing in every language (no line gives this index)");
        else
            report.problem(-1, "rows " + std::to_string(first) + "-" + std::to_string(last) +
                                   " are missing in every language (no line gives these indices)");
        first = -1;
    };
    for (int row = 0; row < kRowCount; ++row) {
        if (rows[row].where.file.empty()) {
            if (first < 0) first = row;
        } else {
            flush(row - 1);
        }
    }
    flush(kRowCount - 1);
}

// A C++ string literal holding exactly `text`: printable ASCII as is, everything else as
// three-digit octal escapes (so no following character can extend an escape).
std::string literal(const std::string& text) {
    std::string out = "\"";
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '?':
                out += "\\?";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c >= 0x20 && c < 0x7F) {
                    out += static_cast<char>(c);
                } else {
                    char buffer[5];
                    std::snprintf(buffer, sizeof buffer, "\\%03o", c);
                    out += buffer;
                }
        }
    }
    return out + "\"";
}

std::string generate(const std::vector<Row>& rows) {
    std::ostringstream out;
    out << "// Generated by tools/textc from content/text/*.tsv; edit those files, not this one.\n"
        << "#include \"Classes/shell/MVLang.h\"\n\n"
        << "static_assert(MVLang::kLanguageCount == " << kLanguageCount
        << " && MVLang::kRowCount == " << kRowCount
        << ", \"tools/textc and MVLang disagree on the table's shape\");\n\n"
        << "const char* const MVLang::rows[MVLang::kLanguageCount][MVLang::kRowCount] = {\n";
    for (int language = 0; language < kLanguageCount; ++language) {
        out << "    {\n        // " << kLanguageNames[language] << "\n";
        for (int row = 0; row < kRowCount; ++row)
            out << "        /* " << row << " */ " << literal(rows[row].text[language].value_or("")) << ",\n";
        out << "    },\n";
    }
    out << "};\n";
    return out.str();
}

bool writeAtomically(const fs::path& path, const std::string& content) {
    const fs::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << content;
        if (!out.flush()) return false;
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) fs::remove(temporary, ec);
    return !ec;
}

int usage() {
    std::cerr << "usage: textc [--strict] [--rules FILE] --out FILE.cpp INPUT.tsv|DIR...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool strict = false;
    std::string output;
    fs::path rulesPath;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--strict") {
            strict = true;
        } else if (arg == "--out") {
            if (++i >= argc) return usage();
            output = argv[i];
        } else if (arg == "--rules") {
            if (++i >= argc) return usage();
            rulesPath = argv[i];
        } else if (!arg.empty() && arg[0] == '-') {
            return usage();
        } else {
            std::error_code ec;
            if (fs::is_directory(arg, ec)) {
                if (rulesPath.empty() && fs::exists(fs::path(arg) / "rules.txt", ec))
                    rulesPath = fs::path(arg) / "rules.txt";
                for (const auto& entry : fs::directory_iterator(arg, ec))
                    if (entry.is_regular_file() && entry.path().extension() == ".tsv")
                        inputs.push_back(entry.path());
            } else {
                inputs.emplace_back(arg);
            }
        }
    }
    if (output.empty()) return usage();
    if (rulesPath.empty()) {
        std::cerr << "textc: error: no rules file (give --rules FILE, or a directory holding rules.txt)\n";
        return 2;
    }

    // File-name order decides which line counts as the first of a duplicated index.
    std::sort(inputs.begin(), inputs.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });

    Reporter report(strict);
    std::vector<RowRule> rules(kRowCount);
    if (!readRules(rulesPath, rules, report)) return 2;
    std::vector<Row> rows(kRowCount);
    for (const auto& input : inputs)
        if (!readFile(input, rows, rules, report)) return 2;
    if (inputs.empty()) report.problem(-1, "no .tsv files given");
    reportMissingRows(rows, report);

    if (report.count() > 0) {
        std::cerr << "textc: " << report.count() << " problem(s) in the text table";
        if (strict) {
            std::cerr << "; the table was not written\n";
            return 1;
        }
        std::cerr << " (not fatal: absent texts are empty; GLIMMORA_STRICT_TEXT=ON makes them errors)\n";
    }
    if (!writeAtomically(output, generate(rows))) {
        std::cerr << "textc: error: cannot write " << output << "\n";
        return 2;
    }
    return 0;
}
